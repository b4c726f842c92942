#pragma once

#include "platform/canvas.h"
#include "platform/control.h"

#include <string>

namespace quillet {

// A line of text on a form, as wide and high as its text needs.
class TLabel : public TControl {
public:
    const std::string& Caption() const { return caption; }
    // UTF-8, like every text of the program.
    void SetCaption(const std::string& value);

    const TFont& Font() const { return font; }
    // A negative height is the height of the characters alone, without room for accents.
    void SetFont(const TFont& value);

private:
    std::unique_ptr<ControlPeer> CreatePeer(TForm& form) override;

    std::string caption;
    TFont font;
};

}  // namespace quillet
