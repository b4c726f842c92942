#include "document/quillet.h"

namespace quillet {

Quillet::Quillet()
{
    root.level = 0;
    root.colorIndex = 0;
    root.AddAfterSubNode();
    workNode = root.curSub;
    root.SetState(StateExpanded);
}

}  // namespace quillet
