// The text-bounds check on a small page of one button and a few lines
// drawn with the test font: which layouts it passes and which it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "shell/GamePage.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"
#include "textBounds.h"
#include "widgets/Button.h"

namespace {

struct Line {
    const char *text;
    doublePair at;
    TextAlignment align;
};

// A page with an "OK" button at (4, -4) that draws the given lines.
class LinesPage : public GamePage {
  public:
    LinesPage() : mButton(mainFont, 4, -4, "OK") { addComponent(&mButton); }
    void draw(doublePair, double) override {
        for (const Line &line : mLines) {
            mainFont->drawString(line.text, line.at, line.align);
        }
    }
    std::vector<Line> mLines;
    TextButton mButton;
};

class TextBounds : public ShellTest {
  protected:
    std::vector<std::string> faultsOf(const std::vector<Line> &inLines) {
        LinesPage page;
        page.mLines = inLines;
        TextLineRecorder recorder;
        page.base_draw({0, 0}, 20);
        // The button's label is drawn too, inside the button.
        EXPECT_EQ(recorder.lines().size(), inLines.size() + 1);
        return textBoundsFaults(recorder.lines(), layoutBoxesOf(&page), 20, 15);
    }
};

}  // namespace

TEST_F(TextBounds, ReportsLinesThatLeaveTheWindowOrRunIntoABoxOrALine) {
    struct Case {
        const char *what;
        Line line;
        const char *fault;  // null: sound
    };
    const Case cases[] = {
        {"centred in the view", {"Hello there", {0, 6.75}, alignCenter}, nullptr},
        {"right-aligned at the right edge", {"Edge", {10, 0}, alignRight}, nullptr},
        {"centred near the right edge",
         {"Police arriving in", {9, 7}, alignCenter},
         "leaves the window"},
        {"left-aligned at the left edge", {"Edge", {-10.5, 0}, alignLeft}, "leaves the window"},
        {"above the top", {"High", {0, 7.4}, alignCenter}, "leaves the window"},
        {"over the button's corner", {"Over", {4.35, -3.7}, alignLeft}, "runs into the button"},
        {"over the button's label", {"O", {4, -4}, alignCenter}, "run into each other"},
        {"centred on the button, wider than it",
         {"A label far too long", {4, -4}, alignCenter},
         "leaves its button \"OK\""},
        {"clear of the button", {"Beside", {0, -4}, alignCenter}, nullptr},
    };
    for (const Case &c : cases) {
        std::vector<std::string> faults = faultsOf({c.line});
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << ::testing::PrintToString(faults);
            continue;
        }
        // The fault named, and only faults of this line.
        bool found = false;
        for (const std::string &fault : faults) {
            found = found || fault.find(c.fault) != std::string::npos;
            EXPECT_NE(fault.find(c.line.text), std::string::npos) << c.what << ": " << fault;
        }
        EXPECT_TRUE(found) << c.what << ": " << ::testing::PrintToString(faults);
    }
}

TEST_F(TextBounds, ALabelAndItsValueMustReadAsOnePhrase) {
    // The test font's word gap is a space of 4 glyph pixels and the 1-pixel
    // spacing on each side: 0.375.
    EXPECT_TRUE(faultsOf({{"Prices drop in", {-0.375, 0}, alignRight}, {"1:12", {0, 0}, alignLeft}})
                    .empty());
    std::vector<std::string> apart =
        faultsOf({{"Prices drop in", {-2, 0}, alignRight}, {"1:12", {0, 0}, alignLeft}});
    ASSERT_EQ(apart.size(), 1u) << ::testing::PrintToString(apart);
    EXPECT_NE(apart[0].find("\"Prices drop in\" and \"1:12\" on one line stand too far apart"),
              std::string::npos)
        << apart[0];
    // Lines on different baselines, and columns drawn from their left
    // edges, are not one phrase.
    EXPECT_TRUE(
        faultsOf({{"Prices drop in", {-2, 1}, alignRight}, {"1:12", {0, 0}, alignLeft}}).empty());
    EXPECT_TRUE(faultsOf({{"Name", {-6, 0}, alignLeft}, {"$12", {0, 0}, alignLeft}}).empty());
    EXPECT_TRUE(faultsOf({{"Ann", {-2, 0}, alignRight},
                          {"$12", {0, 0}, alignLeft},
                          {"Bob", {-2, -1}, alignRight},
                          {"$7", {0, -1}, alignLeft}})
                    .empty());
}

TEST_F(TextBounds, AButtonSizedToItsLabelMustFitTheWindow) {
    GamePage page;
    TextButton button(mainFont, 9.5, 0, "Too wide");
    page.addComponent(&button);
    TextLineRecorder recorder;
    page.base_draw({0, 0}, 20);
    std::vector<std::string> faults =
        textBoundsFaults(recorder.lines(), layoutBoxesOf(&page), 20, 15);
    // The button and its label both run past the right edge.
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0].find("the button \"Too wide\""), 0u) << faults[0];
    EXPECT_NE(faults[0].find("leaves the window"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("leaves the window"), std::string::npos) << faults[1];
}
