// Sentences for each goal and limit.
#include "presentation/target_description_display.hpp"

#include "board/level_profile.hpp"
#include "platform/scene_object.hpp"
#include "presentation/composite_format.hpp"
#include "presentation/dina_label.hpp"

// Builds the goal sentence from the level's target and the limit sentence from its limitation,
// then puts the result into the text each time the object is enabled. A level with no field
// target, a first-star score of 500 and 20 moves reads "You need to reach 500 points. You have
// only 20 moves to accomplish this."
std::string TargetDescriptionDisplay::Describe(const LevelProfile* level) {
  if (level == nullptr) return {};
  using Utils::Format;
  std::string goal;
  switch (level->target) {
    case FieldTarget::None:
      // Without a field target the goal is the first star's score, the lowest award.
      goal = Format("You need to reach {0} points.", {(long long)level->firstStarScore});
      break;
    case FieldTarget::Jelly:
      goal = Format("You need to destroy {0} jellies in this level.", {std::string("all")});
      break;
    case FieldTarget::Block:
      goal = Format("You need to destroy {0} chocolate blocks in this level.", {std::string("all")});
      break;
    case FieldTarget::Color:
      goal = "You need to destroy a certain number of chips of a certain color.";
      break;
    case FieldTarget::SugarDrop:
      goal = "You need to drop all arcon chips.";
      break;
  }
  std::string limit;
  switch (level->limitation) {
    case Limitation::Moves:
      limit = Format("You have only {0} moves to accomplish this.", {(long long)level->moveCount});
      break;
    case Limitation::Time:
      limit = Format("You have only {0} of time to accomplish this.", {Utils::ToTimerFormat(float(level->duration))});
      break;
  }
  return goal + " " + limit;
}

void TargetDescriptionDisplay::Awake() { text = sceneObject()->GetBehaviour<UIText>(); }

void TargetDescriptionDisplay::OnEnable() {
  // The text is set only here, so a level changed while this object stays enabled shows at the
  // next enabling.
  if (text) text->text = Describe(LevelProfile::main().get());
}
