// A test fixture that points the loaders at a fresh element folder, signs
// with the fixture key and captures every report.
#ifndef BRICKLORE_ELEMENT_FIXTURE_H
#define BRICKLORE_ELEMENT_FIXTURE_H

#include <gtest/gtest.h>

#include "elementTestSupport.h"
#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "widgets/elementSprites.h"

class ElementFixture : public ::testing::Test {
  protected:
    TempFolder folder;
    ElementWriter write{folder};

    static void capture(const char *inPath, const char *inProblem) {
        reports().problems.push_back(std::string(inPath) + ": " + inProblem);
    }

    void SetUp() override {
        setGameElementsFolder(folder.path().c_str());
        setElementSignatureKey(testSignatureKey);
        setElementProblemHandler(capture);
        reports().clear();
        // The sprites the game makes of the pictures the loaders hand over.
        attachElementSprites();
    }

    void TearDown() override {
        freeHouseTransitions();
        freeGalleryObjects();
        freeTools();
        freeHouseObjects();
        detachElementSprites();
        setGameElementsFolder(nullptr);
        setElementSignatureKey(nullptr);
        setElementProblemHandler(nullptr);
    }

    // All four loaders in start-up order.
    void loadAll() {
        initHouseObjects();
        initTools();
        initGalleryObjects();
        initHouseTransitions();
    }

    std::string path(const std::string &inRelative) const {
        return folder.path() + "/" + inRelative;
    }
};

#endif
