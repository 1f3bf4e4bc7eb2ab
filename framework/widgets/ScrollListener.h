#pragma once
namespace Lumo {

// Told every time a scroll bar's value changes.
class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void OnScrollPositionChanged(int id, double position)
    {
        (void)id; (void)position;
    }
};

}  // namespace Lumo
