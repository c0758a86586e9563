/*
 * Lays out the gateway dialog and stores a new gateway. The constructor gives the base class the
 * title, the three fields and the buttons; the base class then handles editing and calls add()
 * when OK is clicked outside edit mode. add() looks for room in the gateway window's grid and the
 * shared count, has the three texts checked together, and stores the entry before it restarts the
 * monitor's grace period.
 */
#include "editors/frmNewgateWay.h"

#include "core/EntryKeys.h"
#include "core/NumberText.h"
#include "editors/GatewayEntryChecks.h"
#include "gateway/FrmGateWay.h"
#include "monitor/EntryList.h"
#include "ui/ButtonPictures.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QLineEdit>

namespace tarvik {
namespace {

// The values index the array passed to setFields, name first, then address, then port; a change to
// one order needs the same change to the other.
enum FieldIndex { NameField, AddressField, PortField };

QLabel* dialogLabel(QWidget& dialog, const QString& name, double left, double top, double width,
                    double height, const QString& text) {
    QLabel* label = PlaceLabel(dialog, name, left, top, width, height, kWindowColour, Qt::black);
    label->setText(text);
    return label;
}

QLineEdit* textBox(QWidget& dialog, const QString& name, double top) {
    auto* box = new QLineEdit(&dialog);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(1560, top, 2295, 270));
    return box;
}

} // namespace

frmNewgateWay::frmNewgateWay(Shell& shell)
    : EntryEditor(shell, EntryKind::Gateway, QStringLiteral("frmNewgateWay"), 4065, 3060) {
    setFont(NamedFont(QStringLiteral("MS Sans Serif"), 9.75));

    QLabel* title = dialogLabel(*this, QStringLiteral("Label4"), 480, 120, 3615, 495,
                                QStringLiteral("Add New Server"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 13.5));
    dialogLabel(*this, QStringLiteral("Label2"), 240, 720, 1215, 375,
                QStringLiteral("Server Name"));
    QLineEdit* name = textBox(*this, QStringLiteral("txtGateWayName"), 720);
    dialogLabel(*this, QStringLiteral("Label1"), 240, 1320, 1095, 375, QStringLiteral("Server IP"));
    QLineEdit* address = textBox(*this, QStringLiteral("txtGateWayIP"), 1320);
    QLabel* portCaption = dialogLabel(*this, QStringLiteral("Label3"), 240, 1920, 1215, 495,
                                      QStringLiteral("UDP Port"));
    portCaption->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 8.25));
    QLineEdit* port = textBox(*this, QStringLiteral("txtGateWayPort"), 1920);
    // The key beside each box is the store field that Load reads into it and an edit writes from
    // it.
    setFields(title,
              {{{name, GatewayField::GateWayName},
                {address, GatewayField::GateWayIP},
                {port, GatewayField::GateWayPort}}},
              NameField);

    QLabel* cancel = PlacePictureButton(*this, QStringLiteral("Image2"), 1320, 2400, CancelPicture);
    QLabel* ok = PlacePictureButton(*this, QStringLiteral("Image1"), 2400, 2400, OkPicture);
    setButtons(ok, cancel);
}

int frmNewgateWay::selectedSlot() const {
    return services().state.intGateClicked;
}

// A count in memory that already reaches the last slot is refused too, so no entry is
// written past the eight slots.
void frmNewgateWay::add() {
    FrmGateWay& gateway = shell_.gateWayWindow();
    SharedState& state = services().state;
    if (gateway.grid().full() || state.intGateCount >= kMaxEntries) {
        services().dialogs.message(QStringLiteral("No more servers"), DialogButtons::Ok,
                                   DialogIcon::None, QStringLiteral("Too many Servers"));
        return;
    }
    if (GatewayAddAcceptable(text(NameField), text(AddressField), text(PortField))) {
        // The old count is the slot and the raised one goes along as the new count: with 7
        // gateways the new one takes slot 7 and the count becomes 8, after which the test above
        // refuses more.
        const int slot = state.intGateCount;
        ++state.intGateCount;
        EntryList(services().store, EntryKind::Gateway)
            .add(slot,
                 {{GatewayField::GateWayName, text(NameField)},
                  {GatewayField::GateWayPort, text(PortField)},
                  {GatewayField::GateWayIP, text(AddressField)}},
                 state.intGateCount);
        // Only a stored gateway restarts the grace period; a refused one leaves the monitor's
        // timing alone.
        gateway.monitor().restartGracePeriod();
    }
    close();
    shell_.layEntryLabels();
}

} // namespace tarvik
