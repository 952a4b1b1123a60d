// The matching flag shared by all piece kinds.
#include "pieces/chip_type_behaviour.hpp"

#include "pieces/chip.hpp"
#include "pieces/piece_counter_check.hpp"
#include "platform/scene_object.hpp"
#include "session/session_assistant.hpp"

// Links a piece to its Chip and turns each change of its flag into one step of the session's
// counter.
ChipTypeBehaviour::ChipTypeBehaviour() { PieceCounterCheck::Register(this); }

void ChipTypeBehaviour::Awake() {
  chip = sceneObject()->GetBehaviour<Chip>();
  PieceCounterCheck::Ensure();
}

void ChipTypeBehaviour::set_matching(bool value) {
  // Keeps the counter balanced: OnDisable passes false again after a finished strike, which must
  // not subtract twice.
  if (value == mMatching) return;
  mMatching = value;
  if (SessionAssistant* session = SessionAssistant::main()) session->matching += value ? 1 : -1;
}

void ChipTypeBehaviour::OnDisable() { set_matching(false); }
