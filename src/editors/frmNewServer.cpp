/*
 * Lays out the server dialog and stores a new server. The constructor places the captions, boxes
 * and buttons and registers the fields and buttons with the base class, which handles OK, cancel
 * and editing; add() runs when OK is clicked outside edit mode. It tests for room, then the
 * address, then empty fields, and only then raises the count in the shared state and stores the
 * entry with it.
 */
#include "editors/frmNewServer.h"

#include "core/AppTitle.h"
#include "core/EntryKeys.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "editors/AddressTest.h"
#include "monitor/EntryList.h"
#include "ui/ButtonPictures.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QLabel>
#include <QLineEdit>

namespace tarvik {
namespace {

// These are positions in the array given to setFields, so the two orders must change together;
// otherwise text(IpField) would read another box.
enum FieldIndex { UrlField, IpField, NameField };

QLabel* fieldCaption(QWidget& parent, const QString& name, double top, double width,
                     const QString& text) {
    QLabel* label = PlaceLabel(parent, name, 120, top, width, 255, kWindowColour, Qt::black);
    label->setFont(SmallTextFont());
    label->setText(text);
    return label;
}

QLineEdit* textBox(QWidget& parent, const QString& name, double top) {
    auto* box = new QLineEdit(&parent);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(1800, top, 2055, 285));
    return box;
}

} // namespace

frmNewServer::frmNewServer(Shell& shell)
    : EntryEditor(shell, EntryKind::Server, QStringLiteral("frmNewServer"), 4050, 2805) {
    QLabel* title =
        PlaceLabel(*this, QStringLiteral("Label4"), 840, 120, 2175, 375, kWindowColour, Qt::black);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 12));
    // The heading for adding; Load replaces it when the dialog opens to edit.
    title->setText(QStringLiteral("Add New Server"));

    fieldCaption(*this, QStringLiteral("Label1"), 720, 1095, QStringLiteral("Server's URL"));
    QLineEdit* url = textBox(*this, QStringLiteral("txtURL"), 720);
    fieldCaption(*this, QStringLiteral("Label2"), 1200, 1455,
                 QStringLiteral("Server's IP address"));
    QLineEdit* ip = textBox(*this, QStringLiteral("txtIP"), 1200);
    fieldCaption(*this, QStringLiteral("Label3"), 1680, 1095, QStringLiteral("Machine Name"));
    QLineEdit* name = textBox(*this, QStringLiteral("txtMachineName"), 1680);
    // An edit writes the fields in this order, and NameField tells the base class which text to
    // limit in length and to speak.
    setFields(title, {{{url, ServerField::URL}, {ip, ServerField::IP}, {name, ServerField::MName}}},
              NameField);

    QLabel* cancel = PlacePictureButton(*this, QStringLiteral("Image2"), 960, 2160, CancelPicture);
    QLabel* ok = PlacePictureButton(*this, QStringLiteral("command1"), 2160, 2160, OkPicture);
    setButtons(ok, cancel);
}

int frmNewServer::selectedSlot() const {
    return services().state.intServClicked;
}

// A count in memory that already reaches the last slot is refused too, so no entry is
// written past the eight slots.
void frmNewServer::add() {
    SharedState& state = services().state;
    if (shell_.mainWindow().grid().full() || state.intServerCount >= kMaxEntries) {
        tell(QStringLiteral("No more servers!"));
        close();
        return;
    }
    // An empty address has no dot, so it is reported here; only an empty URL or machine name is
    // left for the silent test below.
    if (!PassesAddressTest(text(IpField))) {
        tell(QStringLiteral("Thats not a valid IP address!!!!"));
        close();
        return;
    }
    if (allFieldsFilled()) {
        // The count before it is raised is the new entry's slot: with 3 servers in slots 0 to 2
        // the new one takes slot 3, and the count passed on is 4.
        const int slot = state.intServerCount;
        ++state.intServerCount;
        EntryList(services().store, EntryKind::Server)
            .add(slot,
                 {{ServerField::URL, text(UrlField)},
                  {ServerField::IP, text(IpField)},
                  {ServerField::MName, text(NameField)}},
                 state.intServerCount);
        Speak(services(), QStringLiteral("Server ") + text(NameField) +
                              QStringLiteral(" Added to server list"));
    }
    shell_.layEntryLabels();
    close();
}

void frmNewServer::tell(const QString& message) {
    services().dialogs.message(message, DialogButtons::Ok, DialogIcon::None, ApplicationTitle());
}

} // namespace tarvik
