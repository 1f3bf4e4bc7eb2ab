#pragma once
namespace Lumo {

// Told about clicks on a list's lines, about the hilite following the mouse, and when the
// list leaves the widget tree.
class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void OnListItemClicked(int id, int lineIndex, int clickCount)
    {
        (void)id; (void)lineIndex; (void)clickCount;
    }
    virtual void OnListClosed(int id) { (void)id; }
    virtual void OnListHighlightChanged(int id, int oldIndex, int newIndex)
    {
        (void)id; (void)oldIndex; (void)newIndex;
    }
};

}  // namespace Lumo
