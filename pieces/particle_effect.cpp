// Particle effects put themselves in their layer, under the field, and go once their particles are gone.
#include "pieces/particle_effect.hpp"

#include "platform/particle_system.hpp"
#include "platform/scene_object.hpp"

void ParticleEffect::Start() {
  ps = sceneObject()->GetBehaviour<ParticleSystem>();
  if (ParticleSystem* system = ps.get()) {
    system->sortingLayerName = sortingLayer;
    system->sortingOrder = sortingOrder;
  }
  if (killAfterLifetime) StartRoutine(Kill());
  // Under the field, so that removing the field takes the effect with it.
  if (sceneObject()->parent() == nullptr)
    if (SceneObject* slots = SceneObject::Find("Slots")) sceneObject()->SetParent(slots, true);
}

Routine ParticleEffect::Kill() {
  ParticleSystem* system = ps.get();
  const float wait = system ? system->duration + system->startLifetime.max : 0;
  co_await WaitForSeconds{wait};
  sceneObject()->Destroy();
}
