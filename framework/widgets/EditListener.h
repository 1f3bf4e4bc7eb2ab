#pragma once
#include <string>

namespace Lumo {

// Asked before an edit field takes a key, a character or the text a key produced, and told
// when Return is pressed.
class EditListener {
public:
    virtual ~EditListener() = default;
    virtual void OnEditTextEntered(int id, const std::wstring& text)
    {
        (void)id; (void)text;
    }
    virtual bool AcceptKey(int id, int keyCode)
    {
        (void)id; (void)keyCode;
        return true;
    }
    virtual bool AcceptChar(int id, wchar_t character)
    {
        (void)id; (void)character;
        return true;
    }
    // False undoes the key that produced the text.
    virtual bool AcceptText(int id, const std::wstring& text)
    {
        (void)id; (void)text;
        return true;
    }
};

}  // namespace Lumo
