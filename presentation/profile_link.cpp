// The profile link lives in the world, so every test starts without a profile.
#include "presentation/profile_link.hpp"

#include "platform/world.hpp"

ProfileLink& ProfileLink::main() { return World::current().statics<ProfileLink>(); }
