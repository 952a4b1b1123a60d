// Runs the field builder's whole build routine in a test world, frame by frame.
#pragma once

#include "board/field_assistant.hpp"
#include "platform/world.hpp"

namespace test_support {

class BuildRunner : public Behaviour {
 public:
  bool done = false;
  Routine Run(FieldAssistant* builder) {
    Ref<FieldAssistant> b = builder;
    co_await b->LevelBuilding();
    done = true;
  }
};

// Builds `LevelProfile::main()`; returns the frames the build took, or -1 when it had not ended
// after `maxFrames`.
inline int BuildField(World& world, FieldAssistant* builder, int maxFrames, double dt = 1.0 / 60) {
  Ref<BuildRunner> runner = SceneObject::Create("BuildRunner")->AddBehaviour<BuildRunner>();
  runner->StartRoutine(runner->Run(builder));
  int frames = 0;
  while (runner && !runner->done && frames < maxFrames) {
    world.Step(dt);
    ++frames;
  }
  return runner && runner->done ? frames : -1;
}

}  // namespace test_support
