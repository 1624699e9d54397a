// Pieces shared by the shop tests: the shipped tools and paintings loaded
// into the shell test fixture, a root that keeps tips and a click helper.
#ifndef BRICKLORE_SHOP_TEST_SUPPORT_H
#define BRICKLORE_SHOP_TEST_SUPPORT_H

#include <string>

#include "shellTestSupport.h"
#include "shell/PageComponent.h"

// The shell fixture with the shipped tools and paintings loaded (their
// pictures too) and the shop texts translated as the shipped language does
// for the keys the tests read back.
class ShopTest : public ShellTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A page stand-in that keeps the last tool tip.
class TipRoot : public PageComponent {
  public:
    TipRoot() : PageComponent(0, 0) {}
    void setToolTip(const char *inTip) override { tip = inTip == nullptr ? "(none)" : inTip; }
    std::string tip;
};

// Press and release at a point of inRoot's frame.
template <class T> void clickAt(T *inRoot, double inX, double inY) {
    inRoot->base_pointerDown((float)inX, (float)inY);
    inRoot->base_pointerUp((float)inX, (float)inY);
}

// Takes a new string and frees it.
std::string take(char *inText);

#endif
