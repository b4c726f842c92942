/*
 * Builds a row of tool buttons from a TToolBar and turns stored pictures into Qt icons. The peer's
 * constructor makes the row once, from the buttons, images and sizes as they stand then; Update
 * does not read them again and just centres the buttons in the bar. Pictures enter through
 * TImageList::Add, whose returned index is what a button's ImageIndex refers to.
 */
#include "platform/tool_bar.h"

#include "platform/form_window.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace quillet {

namespace {

QIcon IconFrom(const TImageList& images, int index)
{
    // An index outside the list, such as -1, gives an empty icon.
    if (index < 0 || index >= images.Count())
        return {};
    const TImageList::Picture& picture = images.Pictures(index);
    QImage image(images.Width(), images.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < images.Height(); ++y) {
        for (int x = 0; x < images.Width(); ++x) {
            // Pixels lie row by row, as Add stores them: at a width of 16, the pixel at x 3, y 2
            // is number 2 * 16 + 3 = 35.
            const TColor color =
                picture.pixels[static_cast<std::size_t>(y * images.Width() + x)];
            // The picture's transparent colour becomes fully clear and the rest opaque. Red sits
            // in the low byte of a TColor, so 0x0000FF becomes qRgb(255, 0, 0).
            const QRgb argb =
                color == picture.transparent
                    ? qRgba(0, 0, 0, 0)
                    : qRgb(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
            image.setPixel(x, y, argb);
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

class ToolBarPeer : public ControlPeer {
public:
    ToolBarPeer(TToolBar& control, QWidget* parent) : ControlPeer(new QWidget(parent))
    {
        widget->setAutoFillBackground(true);
        int x = 0;
        for (TToolButton* button : control.Buttons()) {
            auto* shown = new QToolButton(widget);
            shown->setAutoRaise(true);
            shown->setFocusPolicy(Qt::NoFocus);
            if (control.Images != nullptr) {
                shown->setIcon(IconFrom(*control.Images, button->ImageIndex));
                shown->setIconSize(QSize(control.Images->Width(), control.Images->Height()));
            }
            if (!button->Hint.empty())
                shown->setToolTip(QStringFromText(button->Hint));
            // The top of 0 holds until Update centres the button: one 22 high in a bar of 30 moves
            // to 4.
            shown->setGeometry(x, 0, control.ButtonWidth, control.ButtonHeight);
            // The button is captured by pointer, so it must outlive this widget.
            QObject::connect(shown, &QToolButton::clicked, shown,
                             [button] { RunHandler([button] { button->Click(); }); });
            buttons.push_back(shown);
            x += control.ButtonWidth;
        }
    }

    void Update(const TControl& shown) override
    {
        ControlPeer::Update(shown);
        // The buttons sit in the middle of the bar's height.
        for (QToolButton* button : buttons)
            button->move(button->x(), (shown.Height() - button->height()) / 2);
    }

private:
    std::vector<QToolButton*> buttons;
};

}  // namespace

// Copies the top left width by height pixels of the canvas, so later drawing on it leaves the
// picture as it was. The first picture gets index 0.
int TImageList::Add(const TCanvas& canvas, TColor transparent)
{
    Picture picture;
    picture.transparent = transparent;
    picture.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(canvas.Pixels(x, y));
    pictures.push_back(std::move(picture));
    return Count() - 1;
}

TToolBar::TToolBar()
{
    SetAlign(TAlign::alTop);
}

std::unique_ptr<ControlPeer> TToolBar::CreatePeer(TForm& form)
{
    return std::make_unique<ToolBarPeer>(*this, form.Window().client);
}

}  // namespace quillet
