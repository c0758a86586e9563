#pragma once

#include "editors/EntryEditor.h"

namespace tarvik {

// The dialog that adds a gateway or edits the selected one.
class frmNewgateWay final : public EntryEditor {
    Q_OBJECT
public:
    explicit frmNewgateWay(Shell& shell);

private:
    // A full grid is told and the dialog stays open; fields that do not pass are dropped
    // without a word. An added gateway gets a full grace period.
    void add() override;
    int selectedSlot() const override;
};

} // namespace tarvik
