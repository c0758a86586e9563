#pragma once

#include "editors/EntryEditor.h"

namespace tarvik {

// The dialog that adds a web server or edits the selected one.
class frmNewServer final : public EntryEditor {
    Q_OBJECT
public:
    explicit frmNewServer(Shell& shell);

private:
    // An add is refused, with a message and the dialog closed, when the grid is full or the
    // address does not pass its test; fields without text are dropped without a word.
    void add() override;
    int selectedSlot() const override;
    void tell(const QString& message);
};

} // namespace tarvik
