#pragma once
namespace Lumo {

// Told about the buttons of a dialog (the application implements it).
class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void OnDialogButtonPressed(int dialogId, int buttonId)
    {
        (void)dialogId; (void)buttonId;
    }
    virtual void OnDialogButtonClicked(int dialogId, int buttonId)
    {
        (void)dialogId; (void)buttonId;
    }
};

}  // namespace Lumo
