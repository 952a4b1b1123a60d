// A small scene that shows the engine at work: sprites, a text, a line, a particle burst and a button.
#pragma once

void BuildDemoScene();
