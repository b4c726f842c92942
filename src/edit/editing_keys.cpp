// The keys that change the text and the tree: typing, Delete, Enter and Backspace.

#include "view/form1.h"

namespace quillet {

void TForm1::KeyDelete(int col, int e, int columnLevel)
{
    (void)col, (void)e, (void)columnLevel;
}

void TForm1::KeyEnter(int col, int e, int columnLevel)
{
    (void)col, (void)e, (void)columnLevel;
}

void TForm1::KeyBackspace(int col, int e, int columnLevel)
{
    (void)col, (void)e, (void)columnLevel;
}

void TForm1::FormKeyPress(char& key)
{
    (void)key;
}

}  // namespace quillet
