#include "platform/form.h"

namespace quillet {

namespace {

// Room for the largest window the view allows, as for the off-screen bitmap.
constexpr int CanvasWidth = 1600;
constexpr int CanvasHeight = 1200;

}  // namespace

TForm::TForm() : Canvas(CanvasWidth, CanvasHeight) {}

TForm::~TForm() = default;

}  // namespace quillet
