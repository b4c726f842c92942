#include "view/form1.h"

namespace quillet {

TForm1::TForm1()
    : Image1(0, 32, 1600, 1200),
      ScrollBar1(TScrollBarKind::Vertical),
      ScrollBar2(TScrollBarKind::Horizontal)
{
    // The form's design-time settings.
    ScrollBar1.SetBounds(639, 33, 16, 440);
    ScrollBar1.SetParams(1, 1, ScrollBar1.Max());
    ScrollBar1.SetPageSize(0);
    ScrollBar2.SetBounds(1, 472, 640, 16);
    ScrollBar2.SetMax(1024);
    ScrollBar2.SetPageSize(0);
}

TForm1::~TForm1() noexcept = default;

}  // namespace quillet
