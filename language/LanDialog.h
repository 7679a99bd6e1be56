#pragma once

#include <cstddef>
#include <string>

// What the language store needs of a dialog to caption it: its own title and its direct
// child controls in window order, each with its control identifier. The dialog base of
// the user interface implements it; the store never sees a widget.
class CLanDialog {
public:
    virtual ~CLanDialog() = default;

    virtual void SetCaption(const std::string& text) = 0;
    virtual size_t ChildCount() const = 0;
    // Control identifier of the child at position (0 <= position < ChildCount()).
    virtual int ChildId(size_t position) const = 0;
    // Captions a child: the own text of a button, check box or group box, or the text of
    // the label that names an input field (an input's content is never replaced).
    virtual void SetChildText(size_t position, const std::string& text) = 0;
};
