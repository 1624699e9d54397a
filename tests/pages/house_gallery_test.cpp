// The gallery and its archive on the shipped paintings: the contents
// string both ways, reordering, the archive's arrows and swap, fading.
#include <string>
#include <vector>

#include "elements/galleryObjects.h"
#include "houseTestSupport.h"
#include "widgets/Gallery.h"

namespace {

// Stands in for the page around the gallery. It sits at the origin, so the coordinates the tests
// click are page coordinates, and it keeps the last tool tip sent up to it.
class Root : public PageComponent {
  public:
    Root() : PageComponent(0, 0) {}
    // A null tip becomes "(none)", since a std::string can't be assigned from null; an empty tip
    // then means none was ever set.
    void setToolTip(const char *inTip) override { tip = inTip == nullptr ? "(none)" : inTip; }
    std::string tip;
};

class GalleryTest : public HouseElementsTest {
  protected:
    // The tests index ids up to 4, so fewer than five paintings ends the set-up before a gallery
    // exists.
    void SetUp() override {
        HouseElementsTest::SetUp();
        int n = 0;
        int *list = getFullGalleryObjectIDList(&n);
        for (int i = 0; i < n; i++) ids.push_back(std::to_string(list[i]));
        delete[] list;
        ASSERT_GE(ids.size(), 5u);
        gallery.reset(new Gallery(-8, 0));
        // The root gets a bare pointer; the fixture keeps ownership and frees the gallery in
        // TearDown.
        root.addComponent(gallery.get());
    }
    void TearDown() override {
        gallery.reset();
        HouseElementsTest::TearDown();
    }
    std::string contents() { return gallery->getGalleryContents(); }
    // Takes positions in ids, not painting ids: with ids 12 and 13 in front, join({1, 0}) gives
    // "13#12".
    std::string join(std::vector<int> inIndices) {
        std::string text;
        for (int i : inIndices) text += (text.empty() ? "" : "#") + ids[i];
        return text;
    }
    void click(double inX, double inY) {
        root.base_pointerMove(inX, inY);
        root.base_pointerDown(inX, inY);
        root.base_pointerUp(inX, inY);
    }
    std::vector<std::string> ids;
    Root root;
    std::unique_ptr<Gallery> gallery;
};

}  // namespace

TEST_F(GalleryTest, ContentsStringBothWays) {
    gallery->setGalleryContents("#");
    EXPECT_FALSE(gallery->isVisible());
    EXPECT_FALSE(gallery->getArchive()->isVisible());
    EXPECT_EQ(contents(), "#");

    // The gallery is already empty here, so this shows that null adds nothing, not that it clears
    // a filled one.
    gallery->setGalleryContents(nullptr);
    EXPECT_EQ(contents(), "#");

    // One id, three ids (slots full) and five ids (two archived). In the mixed case "x", the empty
    // piece and -1 drop out, while 99999 keeps its place between the two known ids.
    struct Case {
        std::string in, out;
    } cases[] = {
        {join({0}), join({0})},
        {join({0, 1, 2}), join({0, 1, 2})},
        {join({0, 1, 2, 3, 4}), join({0, 1, 2, 3, 4})},
        // Pieces that are no number are skipped; unknown ids stay.
        {"x#" + ids[0] + "##99999#-1#" + ids[1], ids[0] + "#99999#" + ids[1]},
        {"junk", "#"},
    };
    // One gallery takes all the strings in turn, so a shorter list must also replace the longer
    // one before it.
    for (const Case &c : cases) {
        gallery->setGalleryContents(c.in.c_str());
        EXPECT_EQ(contents(), c.out) << c.in;
    }
    // The unknown painting has a slot of its own, with no picture.
    gallery->setGalleryContents(("99999#" + ids[1]).c_str());
    EXPECT_TRUE(gallery->getSlot(0)->isVisible());
    EXPECT_EQ(gallery->getSlot(0)->getObject(), 99999);
    EXPECT_EQ(gallery->getSlot(0)->getSprite(), nullptr);
}

TEST_F(GalleryTest, FiveIdsFillTheSlotsAndTheArchive) {
    gallery->setGalleryContents(join({0, 1, 2, 3, 4}).c_str());
    GalleryArchive *archive = gallery->getArchive();
    for (int i = 0; i < 3; i++) EXPECT_EQ(std::to_string(gallery->getSlot(i)->getObject()), ids[i]);
    EXPECT_EQ(archive->getObjectCount(), 2);
    EXPECT_EQ(std::to_string(archive->getSelectedObject()), ids[4]);
    EXPECT_TRUE(archive->getUpButton()->isVisible());
    EXPECT_TRUE(archive->getDownButton()->isVisible());
    // With two paintings archived the archive sits at -3, which the clicks below rely on; with one
    // it sits at -2.5.
    EXPECT_EQ(archive->getPosition().y, -3);

    // Down wraps from the last to the first: the fourth is now last.
    click(-8 - 1.3125, -3 - 0.75);
    EXPECT_EQ(std::to_string(archive->getSelectedObject()), ids[3]);
    // The archive is written rotated so that its selected painting comes last. Loading selects the
    // last one, so the selection survives a round trip.
    EXPECT_EQ(contents(), join({0, 1, 2, 4, 3}));
    EXPECT_EQ(root.tip, getGalleryObjectDescription(atoi(ids[3].c_str())));
    // Up wraps from the first to the last.
    click(-8 - 1.3125, -3 + 0.75);
    EXPECT_EQ(contents(), join({0, 1, 2, 3, 4}));

    // Clicking the archive swaps its painting with the third slot.
    click(-8, -3);
    EXPECT_EQ(contents(), join({0, 1, 4, 3, 2}));

    // The first slot stays, the third moves up one.
    click(-8, 5);
    // The slots sit at y 5, 2.5 and 0. Clicking one swaps it with the slot above, and the top one
    // has none.
    EXPECT_EQ(contents(), join({0, 1, 4, 3, 2}));
    click(-8, 0);
    EXPECT_EQ(contents(), join({0, 4, 1, 3, 2}));
    click(-8, 2.5);
    EXPECT_EQ(contents(), join({4, 0, 1, 3, 2}));

    // No editing during a robbery.
    gallery->setAllowEdit(false);
    // Both clicks moved paintings while editing was allowed.
    click(-8, 2.5);
    click(-8, -3);
    EXPECT_EQ(contents(), join({4, 0, 1, 3, 2}));
}

TEST_F(GalleryTest, OneArchivedPaintingAndFading) {
    fakePlatform::translations["galleryLabel"] = "Gallery";
    fakePlatform::translations["galleryArchiveLabel"] = "Archive";
    gallery->setGalleryContents(join({0, 1, 2, 3}).c_str());
    GalleryArchive *archive = gallery->getArchive();
    EXPECT_FALSE(archive->getUpButton()->isVisible());
    EXPECT_FALSE(archive->getDownButton()->isVisible());
    EXPECT_EQ(archive->getPosition().y, -2.5);
    clearRecordedDraws();
    root.base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "Gallery"), nullptr);
    // A single archived painting gets no label; the second one below brings it.
    EXPECT_EQ(findText(drawnTexts(), "Archive"), nullptr);

    gallery->setGalleryContents(join({0, 1, 2, 3, 4}).c_str());
    clearRecordedDraws();
    root.base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "Archive"), nullptr);

    gallery->instantFadeOut(true);
    EXPECT_FALSE(gallery->isVisible());
    gallery->fadeOut(false);
    EXPECT_TRUE(gallery->isVisible());
    clearRecordedDraws();
    // Drawing drives the fade: one draw moves it by 0.02.
    gallery->draw();
    EXPECT_FLOAT_EQ(gallery->getFade(), 0.02f);
    // The black cover, at opacity 1 - fade.
    ASSERT_FALSE(recordedShapeDraws.empty());
    EXPECT_FLOAT_EQ(recordedShapeDraws.back().color[3], 0.98f);
    // 61 draws would add up to 1.22, so the fade must stop at 1.
    for (int i = 0; i < 60; i++) gallery->draw();
    EXPECT_FLOAT_EQ(gallery->getFade(), 1.0f);
    gallery->fadeOut(true);
    // Fading out from 1 takes 50 draws. After 45 about 0.1 is left; 55 are enough, with room for
    // rounding.
    for (int i = 0; i < 45; i++) gallery->draw();
    EXPECT_TRUE(gallery->isVisible());
    for (int i = 0; i < 10; i++) gallery->draw();
    EXPECT_FALSE(gallery->isVisible());
}
