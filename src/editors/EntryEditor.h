#pragma once

#include "ui/Shell.h"
#include "ui/WindowDrag.h"

#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace tarvik {

// The longest entry name the editors take, in characters: a name is read on a grid label
// of a few words' width, and one much longer cannot be told apart from others there.
inline constexpr int kMaxNameLength = 64;

// What the server and the gateway editor share: a dialog that adds an entry or edits the
// selected one. Whether it adds or edits is read from the shared edit flag when it loads and
// again at OK; the slot an edit reads and writes is the one selected at that moment. An edit
// writes the three fields when all hold text, speaks "Server <name> Updated", refreshes the
// grids and closes; an add is each editor's own. A name longer than kMaxNameLength is
// refused before either: the operator is told, nothing is stored and the dialog stays open
// with what was typed. Closing it unloads it. It is dragged by its
// bare surface, and its OK and cancel pictures show a frame under the mouse.
class EntryEditor : public QWidget {
    Q_OBJECT
public:
    // Hooks up the hover frames; fills the title and the fields from the selected slot when it
    // opens to edit.
    void Load();
    // The OK and cancel buttons.
    void okClicked();
    void cancelClicked();

    EntryKind kind() const { return kind_; }

protected:
    struct Field {
        QLineEdit* box;
        QString key; // the entry field it edits
    };

    EntryEditor(Shell& shell, EntryKind kind, const QString& name, double widthTwips,
                double heightTwips);

    // The title label and the three fields, in the order an edit writes them; nameField is
    // the index of the field whose text names the entry.
    void setFields(QLabel* title, std::array<Field, 3> fields, int nameField);
    // The OK and cancel pictures: their clicks, and a frame under the mouse.
    void setButtons(QLabel* ok, QLabel* cancel);
    virtual void add() = 0;
    virtual int selectedSlot() const = 0;

    // Blanks count as text: only a field with no text at all is empty.
    bool allFieldsFilled() const;
    QString text(int field) const;
    const Services& services() const { return shell_.services(); }

    void closeEvent(QCloseEvent* event) override;

    Shell& shell_;

private:
    void edit();
    // Tells the operator when the name is too long; true when it is.
    bool refuseLongName();

    EntryKind kind_;
    WindowDrag drag_;
    QLabel* title_ = nullptr;
    std::array<Field, 3> fields_{};
    int nameField_ = 0;
};

// Shows the editor of an entry kind without waiting for it. An editor already open is only
// brought to the front, as it stands.
void ShowEditor(Shell& shell, EntryKind kind);

} // namespace tarvik
