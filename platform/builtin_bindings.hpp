// Lets animation clips drive the colours and sprites of the engine's own drawn components.
#pragma once

// Safe to call more than once.
void RegisterBuiltinAnimationBindings();
