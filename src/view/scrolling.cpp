#include "view/form1.h"

namespace quillet {

// The form delivers the timer and the scroll bars here; what they do to the view comes with
// scrolling and the caret.

void TForm1::Timer1Timer() {}

void TForm1::ScrollBar1Scroll(TScrollCode scrollCode, int& scrollPos)
{
    (void)scrollCode, (void)scrollPos;
}

void TForm1::ScrollBar2Scroll(TScrollCode scrollCode, int& scrollPos)
{
    (void)scrollCode, (void)scrollPos;
}

}  // namespace quillet
