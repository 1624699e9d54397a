// The test game's scene, drawn in world units that are game pixels (a view
// 320 units across centred on 0).
#ifndef TESTS_PLATFORM_TEST_SCENE_H
#define TESTS_PLATFORM_TEST_SCENE_H

void initTestSceneFonts();
void freeTestSceneFonts();
// One line in the main font, centred on 0 or from the left edge.
void drawTestSceneText(const char *inText, char inCenter);

// True when graphics/testSprite.tga was loaded.
bool initTestSceneSprites();
void freeTestSceneSprites();

void drawTestScene();

#endif
