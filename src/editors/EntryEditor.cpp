/*
 * Runs the shared part of the add and edit dialogs. A derived constructor hands over its title,
 * fields and buttons through setFields and setButtons; Load then fills the fields if the edit flag
 * is set, and OK checks the name's length before it branches to edit() or the derived add().
 * Cancel and a finished edit end in close(), whose close event has the shell unload the editor.
 */
#include "editors/EntryEditor.h"

#include "core/AppTitle.h"
#include "core/EntryKeys.h"
#include "core/Notices.h"
#include "monitor/EntryList.h"
#include "ui/ControlEvents.h"
#include "ui/WindowStyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

EntryEditor::EntryEditor(Shell& shell, EntryKind kind, const QString& name, double widthTwips,
                         double heightTwips)
    : shell_(shell), kind_(kind), drag_(*this) {
    StyleBorderlessWindow(*this, name, widthTwips, heightTwips);
}

// Must run before Load or an OK click: until then the title and the field boxes are null pointers.
void EntryEditor::setFields(QLabel* title, std::array<Field, 3> fields, int nameField) {
    title_ = title;
    fields_ = fields;
    nameField_ = nameField;
}

void EntryEditor::Load() {
    if (!services().state.blnEditMode) {
        return;
    }
    const int slot = selectedSlot();
    title_->setText(QStringLiteral("Edit Server"));
    for (const Field& field : fields_) {
        field.box->setText(EntryList(services().store, kind_).value(slot, field.key));
        field.box->setCursorPosition(0); // show the start of a long entry
    }
}

// The server editor clears the frames before it follows the mouse, the gateway editor after;
// nothing shows the difference.
void EntryEditor::setButtons(QLabel* ok, QLabel* cancel) {
    OnClick(*ok, [this] { okClicked(); });
    OnClick(*cancel, [this] { cancelClicked(); });
    const ClearStep step =
        kind_ == EntryKind::Server ? ClearStep::BeforeMove : ClearStep::AfterMove;
    for (QLabel* button : {ok, cancel}) {
        drag_.frameOnHover(*button, step);
    }
}

void EntryEditor::okClicked() {
    // The length test comes before the edit flag is read, so it holds for adding and editing
    // alike.
    if (refuseLongName()) {
        return;
    }
    if (services().state.blnEditMode) {
        edit();
    } else {
        add();
    }
}

void EntryEditor::cancelClicked() {
    close();
}

// An edit writes the slot selected now, with no test of what the fields hold and whatever
// the grid holds.
void EntryEditor::edit() {
    // One empty field drops the whole edit; the labels are still laid afresh and the dialog
    // closes.
    if (allFieldsFilled()) {
        EntryList::Values values;
        for (const Field& field : fields_) {
            values.append({field.key, field.box->text()});
        }
        EntryList list(services().store, kind_);
        list.update(selectedSlot(), values);
        // What was acknowledged was the entry as it stood; the edited one alarms afresh.
        list.forgetAcknowledgement(selectedSlot());
        Speak(services(),
              QStringLiteral("Server ") + text(nameField_) + QStringLiteral(" Updated"));
    }
    shell_.layEntryLabels();
    close();
}

bool EntryEditor::refuseLongName() {
    QLineEdit& name = *fields_[nameField_].box;
    // toUcs4 counts code points, so a character outside the basic plane counts once rather than as
    // two UTF-16 units; 64 pass and 65 are refused.
    if (QStringView(name.text()).toUcs4().size() <= kMaxNameLength) {
        return false;
    }
    services().dialogs.message(
        QStringLiteral("That name is too long: a name may have at most %1 characters.")
            .arg(kMaxNameLength),
        DialogButtons::Ok, DialogIcon::Exclamation, ApplicationTitle());
    name.setFocus();
    return true;
}

bool EntryEditor::allFieldsFilled() const {
    for (const Field& field : fields_) {
        if (field.box->text().isEmpty()) {
            return false;
        }
    }
    return true;
}

QString EntryEditor::text(int field) const {
    return fields_[field].box->text();
}

void EntryEditor::closeEvent(QCloseEvent* event) {
    event->accept();
    shell_.unloadEditor(*this);
}

void ShowEditor(Shell& shell, EntryKind kind) {
    EntryEditor& editor = shell.editor(kind);
    editor.show();
    // show() changes nothing for a window already visible, so raising and activating are what
    // bring an open editor forward.
    editor.raise();
    editor.activateWindow();
}

} // namespace tarvik
