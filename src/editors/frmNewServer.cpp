#include "editors/frmNewServer.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/NumberText.h"
#include "core/Program.h"
#include "core/Twips.h"
#include "editors/AddressTest.h"
#include "ui/ButtonPictures.h"
#include "ui/ControlEvents.h"
#include "ui/WindowStyle.h"
#include "web/frmMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {
namespace {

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

frmNewServer::frmNewServer(Program& program) : program_(program) {
    setObjectName(QStringLiteral("frmNewServer"));
    setWindowTitle(Program::title());
    StyleBorderlessWindow(*this, 4050, 2805);

    Label4 =
        PlaceLabel(*this, QStringLiteral("Label4"), 840, 120, 2175, 375, kWindowColour, Qt::black);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFont(NamedFont(QStringLiteral("Comic Sans MS"), 12));
    Label4->setText(QStringLiteral("Add New Server"));

    Label1 =
        fieldCaption(*this, QStringLiteral("Label1"), 720, 1095, QStringLiteral("Server's URL"));
    txtURL = textBox(*this, QStringLiteral("txtURL"), 720);
    Label2 = fieldCaption(*this, QStringLiteral("Label2"), 1200, 1455,
                          QStringLiteral("Server's IP address"));
    txtIP = textBox(*this, QStringLiteral("txtIP"), 1200);
    Label3 =
        fieldCaption(*this, QStringLiteral("Label3"), 1680, 1095, QStringLiteral("Machine Name"));
    txtMachineName = textBox(*this, QStringLiteral("txtMachineName"), 1680);

    Image2 = PlacePictureButton(*this, QStringLiteral("Image2"), 960, 2160, CancelPicture);
    command1 = PlacePictureButton(*this, QStringLiteral("command1"), 2160, 2160, OkPicture);
    OnClick(*Image2, [this] { Image2_Click(); });
    OnClick(*command1, [this] { command1_Click(); });
}

void frmNewServer::Load() {
    if (!program_.blnEditMode) {
        return;
    }
    const int slot = program_.mainWindow().intServClicked;
    SettingsStore& store = program_.store();
    Label4->setText(QStringLiteral("Edit Server"));
    txtURL->setText(GetMonSetting(store, SlotKey(ServerField::URL, slot)));
    txtIP->setText(GetMonSetting(store, SlotKey(ServerField::IP, slot)));
    txtMachineName->setText(GetMonSetting(store, SlotKey(ServerField::MName, slot)));
    for (QLineEdit* field : {txtURL, txtIP, txtMachineName}) {
        field->setCursorPosition(0); // show the start of a long entry
    }
}

void frmNewServer::command1_Click() {
    if (program_.blnEditMode) {
        editServer();
    } else {
        addServer();
    }
}

void frmNewServer::Image2_Click() {
    close();
}

void frmNewServer::closeEvent(QCloseEvent* event) {
    event->accept();
    program_.unloadServerEditor(*this);
}

// An edit writes the slot selected now, with no address test and whatever the grid holds.
void frmNewServer::editServer() {
    const int slot = program_.mainWindow().intServClicked;
    if (allFieldsFilled()) {
        SettingsStore& store = program_.store();
        SaveMonSetting(store, SlotKey(ServerField::URL, slot), txtURL->text());
        SaveMonSetting(store, SlotKey(ServerField::IP, slot), txtIP->text());
        SaveMonSetting(store, SlotKey(ServerField::MName, slot), txtMachineName->text());
        Speak(program_,
              QStringLiteral("Server ") + txtMachineName->text() + QStringLiteral(" Updated"));
    }
    LoadEntryLabels(program_);
    close();
}

// The grid is full when its last label shows. A count in memory that already reaches the
// last slot is refused too, so no entry is written past the eight slots.
void frmNewServer::addServer() {
    if (!program_.mainWindow().lblServer[kMaxEntries - 1]->isHidden() ||
        program_.intServerCount >= kMaxEntries) {
        tell(QStringLiteral("No more servers!"));
        close();
        return;
    }
    if (!PassesAddressTest(txtIP->text())) {
        tell(QStringLiteral("Thats not a valid IP address!!!!"));
        close();
        return;
    }
    if (allFieldsFilled()) {
        SettingsStore& store = program_.store();
        const int slot = program_.intServerCount;
        SaveMonSetting(store, SlotKey(ServerField::URL, slot), txtURL->text());
        SaveMonSetting(store, SlotKey(ServerField::IP, slot), txtIP->text());
        SaveMonSetting(store, SlotKey(ServerField::MName, slot), txtMachineName->text());
        ++program_.intServerCount;
        SaveMonSetting(store, MonKey::NoOfServers, QString::number(program_.intServerCount));
        Speak(program_, QStringLiteral("Server ") + txtMachineName->text() +
                            QStringLiteral(" Added to server list"));
    }
    LoadEntryLabels(program_);
    close();
}

// Blanks count as filled: only a field with no text at all is empty.
bool frmNewServer::allFieldsFilled() const {
    return !txtURL->text().isEmpty() && !txtIP->text().isEmpty() &&
           !txtMachineName->text().isEmpty();
}

void frmNewServer::tell(const QString& message) {
    program_.dialogs().message(message, DialogButtons::Ok, DialogIcon::None, Program::title());
}

void ShowServerEditor(Program& program) {
    frmNewServer& editor = program.serverEditor();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

} // namespace tarvik
