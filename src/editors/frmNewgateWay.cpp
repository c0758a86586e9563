#include "editors/frmNewgateWay.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Twips.h"
#include "editors/GatewayEntryChecks.h"
#include "gateway/FrmGateWay.h"
#include "ui/ButtonPictures.h"
#include "ui/ControlEvents.h"
#include "ui/WindowStyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {
namespace {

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

frmNewgateWay::frmNewgateWay(Program& program) : program_(program) {
    setObjectName(QStringLiteral("frmNewgateWay"));
    setWindowTitle(Program::title());
    StyleBorderlessWindow(*this, 4065, 3060);
    // Narrowed like the monitors' small text, so the captions fit where the family is
    // replaced by a wider one.
    QFont dialogFont = NamedFont(QStringLiteral("MS Sans Serif"), 9.75);
    dialogFont.setStretch(QFont::SemiCondensed);
    setFont(dialogFont);

    Label4 = dialogLabel(*this, QStringLiteral("Label4"), 480, 120, 3615, 495,
                         QStringLiteral("Add New Server"));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 13.5));
    Label2 = dialogLabel(*this, QStringLiteral("Label2"), 240, 720, 1215, 375,
                         QStringLiteral("Server Name"));
    txtGateWayName = textBox(*this, QStringLiteral("txtGateWayName"), 720);
    Label1 = dialogLabel(*this, QStringLiteral("Label1"), 240, 1320, 1095, 375,
                         QStringLiteral("Server IP"));
    txtGateWayIP = textBox(*this, QStringLiteral("txtGateWayIP"), 1320);
    Label3 = dialogLabel(*this, QStringLiteral("Label3"), 240, 1920, 1215, 495,
                         QStringLiteral("UDP Port"));
    Label3->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 8.25));
    txtGateWayPort = textBox(*this, QStringLiteral("txtGateWayPort"), 1920);

    Image2 = PlacePictureButton(*this, QStringLiteral("Image2"), 1320, 2400, CancelPicture);
    Image1 = PlacePictureButton(*this, QStringLiteral("Image1"), 2400, 2400, OkPicture);
    OnClick(*Image2, [this] { Image2_Click(); });
    OnClick(*Image1, [this] { Image1_Click(); });
}

void frmNewgateWay::Load() {
    if (!program_.blnEditMode) {
        return;
    }
    const int slot = program_.intGateClicked;
    SettingsStore& store = program_.store();
    Label4->setText(QStringLiteral("Edit Server"));
    txtGateWayPort->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayPort, slot)));
    txtGateWayIP->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot)));
    txtGateWayName->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot)));
}

void frmNewgateWay::Image1_Click() {
    if (program_.blnEditMode) {
        editGateway();
    } else {
        addGateway();
    }
}

void frmNewgateWay::Image2_Click() {
    close();
}

void frmNewgateWay::closeEvent(QCloseEvent* event) {
    event->accept();
    program_.unloadGatewayEditor(*this);
}

// The grid is full when its last label shows; the dialog then stays open. A count in memory
// that already reaches the last slot is refused too, so no entry is written past the eight
// slots. Fields that do not pass are dropped without a word.
void frmNewgateWay::addGateway() {
    FrmGateWay& gateway = program_.gateWayWindow();
    if (!gateway.lblGateWay[kMaxEntries - 1]->isHidden() || program_.intGateCount >= kMaxEntries) {
        program_.dialogs().message(QStringLiteral("No more servers"), DialogButtons::Ok,
                                   DialogIcon::None, QStringLiteral("Too many Servers"));
        return;
    }
    const QString name = txtGateWayName->text();
    const QString address = txtGateWayIP->text();
    const QString port = txtGateWayPort->text();
    if (GatewayAddAcceptable(name, address, port)) {
        SettingsStore& store = program_.store();
        const int slot = program_.intGateCount;
        SaveMonSetting(store, SlotKey(GatewayField::GateWayName, slot), name);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayPort, slot), port);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayIP, slot), address);
        ++program_.intGateCount;
        SaveMonSetting(store, MonKey::NoOfGateWays, QString::number(program_.intGateCount));
        // A new gateway gets a full grace period, also when one is running already.
        gateway.blnAllowAlarm = false;
        gateway.tmrStarted.start();
    }
    close();
    LoadEntryLabels(program_);
}

// An edit writes the slot selected now, with no test of address or port.
void frmNewgateWay::editGateway() {
    const QString name = txtGateWayName->text();
    const QString address = txtGateWayIP->text();
    const QString port = txtGateWayPort->text();
    if (GatewayEditAcceptable(name, address, port)) {
        SettingsStore& store = program_.store();
        const int slot = program_.intGateClicked;
        SaveMonSetting(store, SlotKey(GatewayField::GateWayName, slot), name);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayIP, slot), address);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayPort, slot), port);
        Speak(program_, QStringLiteral("Server ") + name + QStringLiteral(" Updated"));
    }
    LoadEntryLabels(program_);
    close();
}

void ShowGatewayEditor(Program& program) {
    frmNewgateWay& editor = program.gatewayEditor();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

} // namespace tarvik
