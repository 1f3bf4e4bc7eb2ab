#pragma once
namespace Lumo {

// Told of a slider's value while its thumb is dragged and on every release.
class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void OnSliderValueChanged(int id, double value)
    {
        (void)id; (void)value;
    }
};

}  // namespace Lumo
