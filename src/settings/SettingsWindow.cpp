/*
 * Builds the settings form, fills it from the store and writes back what the operator changed. The
 * constructor lays out the fixed fields but reads no values; load() adds a row for each web server
 * and gateway and fills everything in. save() sends each field through check() and changed(),
 * writes the collected values in one call, then loads again and emits saved. The fields share the
 * list fields_, which the edit handlers reach by index, and loading_ keeps the values load() puts
 * in from counting as edits.
 */
#include "settings/SettingsWindow.h"

#include "core/EntryKeys.h"
#include "core/MonSettings.h"
#include "core/NumberSetting.h"
#include "metrics/MetricsConfig.h"
#include "monitor/EntryList.h"
#include "monitor/QuietHours.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvik {
namespace {

// The message save() shows for bad input speaks of settings marked in red, so colour and wording
// belong together.
const QColor kProblemColour(190, 0, 0);

// A value of nothing but blanks comes back empty, so load() reports such a token as not set.
QString TrimmedMon(SettingsStore& store, const QString& key) {
    return GetMonSetting(store, key).trimmed();
}

// Tells save() whether a written key concerns the metrics endpoint, which then has to be
// restarted.
bool IsMetricsKey(const QString& key) {
    return key.compare(MonKey::MetricsListen, Qt::CaseInsensitive) == 0 ||
           key.compare(MonKey::MetricsToken, Qt::CaseInsensitive) == 0;
}

// A token travels in a header: blanks and control characters would not arrive as typed.
bool TokenTravels(const QString& token) {
    // An empty token passes, as it must: an empty box means that the stored token is kept.
    return std::none_of(token.begin(), token.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    });
}

QString QuietHoursProblem(const QString& text) {
    QString why;
    if (QuietHours::Parse(text, &why)) {
        return {};
    }
    // Callers take an empty result as a good schedule, so a failure without an explanation still
    // needs some text.
    return why.isEmpty() ? QStringLiteral("Not a list of quiet hours.") : why;
}

} // namespace

// Qt::Window makes this a window of its own even when it has a parent. restartMetrics may be
// empty; save() tests it before calling.
SettingsWindow::SettingsWindow(SettingsStore& store, MetricsRestart restartMetrics, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), restartMetrics_(std::move(restartMetrics)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));

    auto* startBox = new QGroupBox(QStringLiteral("Speech and notifications"), this);
    startBox->setObjectName(QStringLiteral("grpStart"));
    auto* startForm = new QFormLayout(startBox);
    // The phrase after the key says what holds while the stored value cannot be read. It has to
    // agree with loadField, which ticks the box in that case.
    addSwitch(startForm, QStringLiteral("chkSpeechAtStart"), QStringLiteral("Speech at start:"),
              MonKey::SpeechAtStart, QStringLiteral("speech is on at start"),
              QStringLiteral("at the next start; the tray menu's Speech item switches it for "
                             "this session"));
    addSwitch(startForm, QStringLiteral("chkNotify"), QStringLiteral("Desktop notifications:"),
              MonKey::Notify, QStringLiteral("failures are notified"),
              QStringLiteral("a notice on the desktop at each failure"));

    auto* alarmBox = new QGroupBox(QStringLiteral("Alarms and certificates"), this);
    alarmBox->setObjectName(QStringLiteral("grpAlarms"));
    auto* alarmForm = new QFormLayout(alarmBox);
    // The range in a caption is plain text, while check() takes its limits from the NumberSetting.
    // A change to one needs the same change to the other.
    addNumber(alarmForm, QStringLiteral("txtServerFailuresBeforeAlarm"),
              QStringLiteral("&Web server failures before an alarm (1-99):"),
              Setting::ServerFailuresBeforeAlarm);
    addNumber(alarmForm, QStringLiteral("txtGateWayFailuresBeforeAlarm"),
              QStringLiteral("&Gateway failures before an alarm (1-99):"),
              Setting::GateWayFailuresBeforeAlarm);
    addNumber(alarmForm, QStringLiteral("txtCertWarningDays"),
              QStringLiteral("&Days to warn before a certificate expires (0: never):"),
              Setting::CertWarningDays);

    auto* historyBox = new QGroupBox(QStringLiteral("History"), this);
    historyBox->setObjectName(QStringLiteral("grpHistory"));
    auto* historyForm = new QFormLayout(historyBox);
    addNumber(historyForm, QStringLiteral("txtHistoryRawDays"),
              QStringLiteral("Days every check is &kept (1-366):"), Setting::HistoryRawDays);
    addNumber(historyForm, QStringLiteral("txtHistorySummaryDays"),
              QStringLiteral("Days hourly s&ummaries and outages are kept (1-7300):"),
              Setting::HistorySummaryDays);

    auto* metricsBox = new QGroupBox(QStringLiteral("Metrics and status page"), this);
    metricsBox->setObjectName(QStringLiteral("grpMetrics"));
    auto* metricsForm = new QFormLayout(metricsBox);
    Field& listen =
        addText(metricsForm, Kind::Listen, QStringLiteral("txtMetricsListen"),
                QStringLiteral("&Listen on (host:port, empty: off):"), MonKey::MetricsListen);
    listen.text->setPlaceholderText(QStringLiteral("127.0.0.1:9617"));
    // The token is kept out of fields_ because its stored value is never shown: the label says
    // only whether there is one, and the box takes a new one. save() therefore handles it apart
    // from the loop over the fields.
    lblMetricsTokenState = new QLabel(metricsBox);
    lblMetricsTokenState->setObjectName(QStringLiteral("lblMetricsTokenState"));
    metricsForm->addRow(QStringLiteral("Token:"), lblMetricsTokenState);
    txtMetricsToken = new QLineEdit(metricsBox);
    txtMetricsToken->setObjectName(QStringLiteral("txtMetricsToken"));
    txtMetricsToken->setEchoMode(QLineEdit::Password);
    txtMetricsToken->setPlaceholderText(QStringLiteral("empty: kept as it is"));
    metricsForm->addRow(QStringLiteral("New &token:"), txtMetricsToken);
    lblMetricsTokenProblem = addProblemLabel(metricsForm, QStringLiteral("lblMetricsTokenProblem"));
    chkRemoveMetricsToken = new QCheckBox(QStringLiteral("&Remove the token"), metricsBox);
    chkRemoveMetricsToken->setObjectName(QStringLiteral("chkRemoveMetricsToken"));
    metricsForm->addRow(QString(), chkRemoveMetricsToken);
    auto* metricsNote = new QLabel(
        QStringLiteral("Without a token only loopback addresses (127.0.0.1, [::1], localhost) "
                       "are allowed. A new token is stored as its SHA-256 digest; scrapers send "
                       "it as a bearer token or as the password."),
        metricsBox);
    metricsNote->setObjectName(QStringLiteral("lblMetricsNote"));
    metricsNote->setWordWrap(true);
    metricsForm->addRow(metricsNote);
    // Holds what restartMetrics_ returns after a save, and stays hidden while that is empty.
    lblMetricsState = addProblemLabel(metricsForm, QStringLiteral("lblMetricsState"));

    auto* quietBox = new QGroupBox(QStringLiteral("Quiet hours: no alarm"), this);
    quietBox->setObjectName(QStringLiteral("grpQuietHours"));
    auto* quietLayout = new QVBoxLayout(quietBox);
    auto* quietNote =
        new QLabel(QStringLiteral("Weekly windows in which failures raise no alarm, such as "
                                  "\"Mon-Fri 22:00-06:00; Sat-Sun 00:00-24:00\". Empty: none."),
                   quietBox);
    quietNote->setObjectName(QStringLiteral("lblQuietHoursNote"));
    quietNote->setWordWrap(true);
    quietLayout->addWidget(quietNote);
    auto* allForm = new QFormLayout;
    // The form has to be placed in the group box's layout before addText is called, since addText
    // takes form->parentWidget() as the parent of its widgets and a layout not yet placed has
    // none.
    quietLayout->addLayout(allForm);
    addText(allForm, Kind::QuietHours, QStringLiteral("txtQuietHours"),
            QStringLiteral("&All entries:"), MonKey::QuietHours);
    // The rows of the entries get a form of their own, so load() can throw them all away without
    // touching the row for all entries.
    auto* entriesWidget = new QWidget(quietBox);
    entriesWidget->setObjectName(QStringLiteral("quietHoursEntries"));
    entryQuietForm_ = new QFormLayout(entriesWidget);
    entryQuietForm_->setContentsMargins(0, 0, 0, 0);
    quietLayout->addWidget(entriesWidget);
    quietLayout->addStretch(1);
    // Everything after this count is erased and built anew at each load. A new fixed field has to
    // be added above this line, or the first load() drops it from fields_ and it is neither filled
    // nor saved.
    fixedFields_ = fields_.size();

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    btnSave = buttons->addButton(QDialogButtonBox::Save);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Mnemonics of our own: not every platform theme gives the standard buttons one.
    btnSave->setText(QStringLiteral("&Save"));
    btnClose = buttons->addButton(QDialogButtonBox::Close);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("&Close"));
    lblSaveState = new QLabel(this);
    lblSaveState->setObjectName(QStringLiteral("lblSaveState"));

    auto* left = new QVBoxLayout;
    left->addWidget(startBox);
    left->addWidget(alarmBox);
    left->addWidget(historyBox);
    left->addWidget(metricsBox);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(quietBox);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblSaveState, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);

    connect(btnSave, &QPushButton::clicked, this, &SettingsWindow::save);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // load() relies on this connection too: when it unticks the box, the token field becomes
    // usable again.
    connect(chkRemoveMetricsToken, &QCheckBox::toggled, txtMetricsToken, &QWidget::setDisabled);
}

SettingsWindow::~SettingsWindow() = default;

// Adds a hidden label across both columns, below the row added last, so it has to be called right
// after the row it belongs to. showProblem makes it visible.
QLabel* SettingsWindow::addProblemLabel(QFormLayout* form, const QString& name) {
    auto* label = new QLabel(form->parentWidget());
    label->setObjectName(name);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kProblemColour);
    label->setPalette(palette);
    label->hide();
    form->addRow(label);
    return label;
}

SettingsWindow::Field& SettingsWindow::addNumber(QFormLayout* form, const QString& name,
                                                 const QString& caption,
                                                 const NumberSetting& setting) {
    Field& field = addText(form, Kind::Number, name, caption, setting.key);
    // Only the address is kept, so the setting has to live as long as the window does.
    field.number = &setting;
    // Room for eight digits and a margin of 16 pixels: with digits 7 pixels wide that is 72.
    field.text->setMaximumWidth(field.text->fontMetrics().horizontalAdvance(u'0') * 8 + 16);
    field.text->setPlaceholderText(QString::number(setting.absent));
    return field;
}

// Builds a check box with an optional note beside it and registers it as a field. Its text pointer
// is left unset, which save() uses to tell which widget should get the focus.
SettingsWindow::Field& SettingsWindow::addSwitch(QFormLayout* form, const QString& name,
                                                 const QString& caption, const QString& key,
                                                 const QString& whenBad, const QString& note) {
    auto* check = new QCheckBox(QStringLiteral("On"), form->parentWidget());
    check->setObjectName(name);
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    if (!note.isEmpty()) {
        auto* noteLabel = new QLabel(note, form->parentWidget());
        noteLabel->setObjectName(QStringLiteral("lbl%1Note").arg(key));
        noteLabel->setWordWrap(true);
        row->addWidget(noteLabel, 1);
    }
    form->addRow(caption, row);
    Field& field = fields_.emplace_back();
    field.kind = Kind::Switch;
    field.key = key;
    field.check = check;
    field.whenBad = whenBad;
    field.problem = addProblemLabel(form, QStringLiteral("lbl%1Problem").arg(key));
    // The handler keeps the index and looks the field up when it runs, so it does not depend on
    // where the element lies in memory.
    const std::size_t index = fields_.size() - 1;
    connect(check, &QCheckBox::toggled, this, [this, index] {
        // Without this test setChecked in loadField would mark the field as edited, and save()
        // would then overwrite a bad stored value nobody had touched.
        if (!loading_) {
            fields_[index].edited = true;
        }
    });
    return field;
}

// Shared by numbers, schedules and the listen address; `kind` decides later how the text is read,
// checked and compared. The key also names the problem label, so that name is as distinct as the
// key.
SettingsWindow::Field& SettingsWindow::addText(QFormLayout* form, Kind kind, const QString& name,
                                               const QString& caption, const QString& key) {
    auto* text = new QLineEdit(form->parentWidget());
    text->setObjectName(name);
    if (kind == Kind::QuietHours) {
        // Room for a schedule of two windows.
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance(
            QStringLiteral("Mon-Fri 22:00-06:00; Sat 08:00-12:00")));
    }
    form->addRow(caption, text);
    Field& field = fields_.emplace_back();
    field.kind = kind;
    field.key = key;
    field.text = text;
    field.problem = addProblemLabel(form, QStringLiteral("lbl%1Problem").arg(key));
    const std::size_t index = fields_.size() - 1;
    connect(text, &QLineEdit::textChanged, this, [this, index] {
        if (!loading_) {
            fields_[index].edited = true;
        }
    });
    return field;
}

// Makes the rows match the entries now in the store. Removing a row deletes its widgets and with
// them their connections, so the fields pointing at them have to go in the same step; load() would
// otherwise write to deleted widgets.
void SettingsWindow::rebuildQuietHoursRows() {
    while (entryQuietForm_->rowCount() > 0) {
        entryQuietForm_->removeRow(0);
    }
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(fixedFields_), fields_.end());
    for (const EntryKind kind : {EntryKind::Server, EntryKind::Gateway}) {
        const EntryList entries(store_, kind);
        const QString field = FieldsOf(kind).quietHours;
        // The bound is inclusive, and a last slot below 0 gives no rows.
        for (int slot = 0, last = entries.lastSlot(); slot <= last; ++slot) {
            // An entry without a name is shown by its number counted from one: slot 0 becomes "Web
            // server 1:".
            const QString name = entries.name(slot).trimmed();
            const QString caption = (kind == EntryKind::Server ? QStringLiteral("Web server %1")
                                                               : QStringLiteral("Gateway %1"))
                                        .arg(name.isEmpty() ? QString::number(slot + 1) : name) +
                                    u':';
            const QString key = SlotKey(field, slot);
            addText(entryQuietForm_, Kind::QuietHours, QStringLiteral("txt") + key, caption, key);
        }
    }
}

// Puts the whole window back to what the store holds, so anything typed and not saved is lost.
// loading_ has to be set before the first widget is filled and cleared after the last.
void SettingsWindow::load() {
    loading_ = true;
    rebuildQuietHoursRows();
    for (Field& field : fields_) {
        loadField(field, GetMonSetting(store_, field.key));
    }
    const bool tokenStored = !TrimmedMon(store_, MonKey::MetricsToken).isEmpty();
    lblMetricsTokenState->setText(tokenStored ? QStringLiteral("A token is set (not shown).")
                                              : QStringLiteral("No token is set."));
    txtMetricsToken->clear();
    chkRemoveMetricsToken->setChecked(false);
    // There is something to remove only when a token is stored.
    chkRemoveMetricsToken->setEnabled(tokenStored);
    showProblem(lblMetricsTokenProblem, {});
    showProblem(lblMetricsState, {});
    lblSaveState->clear();
    loading_ = false;
}

// Shows one stored value and notes whether it was readable. A bad value is explained in the
// field's label and the store is left alone.
void SettingsWindow::loadField(Field& field, const QString& stored) {
    field.edited = false;
    field.storedBad = false;
    QString problem;
    switch (field.kind) {
    case Kind::Number: {
        const std::optional<int> value = field.number->read(stored);
        field.storedBad = !value;
        if (field.storedBad) {
            problem = field.number->problem(stored);
        }
        // An unreadable number is shown as the setting's default while the store still holds the
        // bad text. storedBad records that the two differ.
        field.text->setText(QString::number(value.value_or(field.number->absent)));
        break;
    }
    case Kind::Switch: {
        const std::optional<bool> on = ReadSwitch(stored);
        field.storedBad = !on;
        if (field.storedBad) {
            problem = SwitchProblem(field.key, stored, field.whenBad);
        }
        // An unreadable switch shows as on, in line with the whenBad phrases given in the
        // constructor.
        field.check->setChecked(on.value_or(true));
        break;
    }
    case Kind::QuietHours:
        field.text->setText(stored);
        // Blank text means no quiet hours and is not a problem.
        if (!stored.trimmed().isEmpty()) {
            const QString why = QuietHoursProblem(stored.trimmed());
            if (!why.isEmpty()) {
                field.storedBad = true;
                problem = QStringLiteral("The setting %1=%2 is ignored: %3")
                              .arg(field.key, stored.trimmed(), why);
            }
        }
        break;
    case Kind::Listen: {
        field.text->setText(stored);
        // The address is judged together with the token, because an address other than loopback
        // needs one. ParseListen gives a text in place of a result when it refuses.
        const auto parsed = ParseListen({stored, GetMonSetting(store_, MonKey::MetricsToken)});
        if (const QString* why = std::get_if<QString>(&parsed)) {
            field.storedBad = true;
            problem = *why + QStringLiteral(" The endpoint is off.");
        }
        break;
    }
    }
    showProblem(field.problem, problem);
}

// The token that would be in force after saving what the window shows now, taken in the same order
// as in save(): a new token first, then removal, then the stored one. check() needs it so that an
// address and a token changed together are judged together.
QString SettingsWindow::effectiveToken() const {
    if (!txtMetricsToken->text().isEmpty()) {
        return txtMetricsToken->text();
    }
    return chkRemoveMetricsToken->isChecked() ? QString()
                                              : GetMonSetting(store_, MonKey::MetricsToken);
}

// Puts the text to be stored into `typed` and returns whether it is acceptable. It also shows or
// clears the field's problem, so a message from an earlier attempt goes once the input is good.
bool SettingsWindow::check(Field& field, QString& typed) {
    // A bad stored value the operator has not touched stays as it is, still shown as bad.
    if (field.storedBad && !field.edited) {
        typed = GetMonSetting(store_, field.key);
        return true;
    }
    QString problem;
    switch (field.kind) {
    case Kind::Number: {
        const QString text = field.text->text().trimmed();
        const std::optional<int> value = field.number->read(text);
        if (!value) {
            problem = QStringLiteral("\"%1\" is not a whole number from %2 to %3.")
                          .arg(text)
                          .arg(field.number->least)
                          .arg(field.number->most);
        }
        // A number is stored in its plain form without the blanks around it. An emptied box stays
        // empty and is not turned into a number.
        typed = text.isEmpty() || !value ? text : QString::number(*value);
        break;
    }
    case Kind::Switch:
        typed = field.check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Kind::QuietHours:
        typed = field.text->text().trimmed();
        if (!typed.isEmpty()) {
            problem = QuietHoursProblem(typed);
        }
        break;
    case Kind::Listen: {
        typed = field.text->text().trimmed();
        // Uses the token as it will be after the save, so removing the token while listening on an
        // outside address is noticed before anything is written.
        const auto parsed = ParseListen({typed, effectiveToken()});
        if (const QString* why = std::get_if<QString>(&parsed)) {
            problem = *why;
        }
        break;
    }
    }
    showProblem(field.problem, problem);
    return problem.isEmpty();
}

// Decides whether a field is written at all. Expects `typed` as check() left it, already trimmed.
bool SettingsWindow::changed(const Field& field, const QString& stored,
                             const QString& typed) const {
    // check() let this value through unexamined, so it must not count as a change either.
    if (field.storedBad && !field.edited) {
        return false;
    }
    switch (field.kind) {
    case Kind::Number:
        // Values are compared, not texts, so another spelling of the same number is not written. A
        // bad stored text reads as nothing and so differs from whatever good number is typed over
        // it.
        return field.number->read(stored) != field.number->read(typed);
    case Kind::Switch:
        // A bad stored value reads as nothing, so switching the box off and on again counts as a
        // change and stores "1" in its place.
        return ReadSwitch(stored) != ReadSwitch(typed);
    case Kind::QuietHours:
    case Kind::Listen:
        return stored.trimmed() != typed;
    }
    return false;
}

// Saves all or nothing: one bad field stops the save before the store is touched. Returns true
// when nothing had changed as well, and false for bad input or a failed write.
bool SettingsWindow::save() {
    lblSaveState->clear();
    SettingValues values;
    QWidget* firstBad = nullptr;
    for (Field& field : fields_) {
        QString typed;
        if (!check(field, typed)) {
            // The loop goes on after a bad field so that every problem is shown at once; only the
            // first gets the focus.
            if (!firstBad) {
                firstBad = field.text ? static_cast<QWidget*>(field.text) : field.check;
            }
            continue;
        }
        if (changed(field, GetMonSetting(store_, field.key), typed)) {
            values.append({field.key, typed});
        }
    }
    const QString newToken = txtMetricsToken->text();
    const bool tokenTravels = TokenTravels(newToken);
    showProblem(lblMetricsTokenProblem,
                tokenTravels ? QString()
                             : QStringLiteral("A token cannot hold blanks or control characters."));
    // The token box gets the focus only when no field before it was bad.
    if (!tokenTravels && !firstBad) {
        firstBad = txtMetricsToken;
    }
    if (firstBad) {
        firstBad->setFocus();
        lblSaveState->setText(
            QStringLiteral("Nothing was saved: mend the settings marked in red."));
        return false;
    }
    if (!newToken.isEmpty()) {
        // What is stored is the digest, so the token as typed does not reach the store.
        values.append({MonKey::MetricsToken, StoredTokenDigestText(newToken)});
    } else if (chkRemoveMetricsToken->isChecked() &&
               !GetMonSetting(store_, MonKey::MetricsToken).isEmpty()) {
        values.append({MonKey::MetricsToken, QString()});
    }
    if (values.isEmpty()) {
        lblSaveState->setText(QStringLiteral("Nothing changed."));
        return true;
    }
    // All values go in one call, so a failure is reported for the whole set and what was typed
    // stays in the window for another try.
    if (!store_.setValues(kApplication, kMonSection, values)) {
        lblSaveState->setText(
            QStringLiteral("The settings could not be written; nothing was changed."));
        return false;
    }
    QStringList keys;
    for (const auto& [key, value] : values) {
        keys << key;
    }
    // load() clears both the save state and the metrics state, so the messages below have to be
    // set after it. It also builds the fields anew, so no pointer or reference to a field may be
    // kept across this call.
    load();
    // The restart comes after the write so that the new values are in the store by then. The text
    // it returns is shown as a problem, and an empty one hides the label.
    if (std::any_of(keys.begin(), keys.end(), IsMetricsKey) && restartMetrics_) {
        showProblem(lblMetricsState, restartMetrics_());
    }
    lblSaveState->setText(QStringLiteral("Saved."));
    // Emitted last, when the store, the window and the endpoint have all been dealt with, and only
    // if something was written.
    Q_EMIT saved(keys);
    return true;
}

// An empty problem hides the label, so it takes no room in the form.
void SettingsWindow::showProblem(QLabel* label, const QString& problem) {
    label->setText(problem);
    label->setVisible(!problem.isEmpty());
}

void SettingsWindow::bringToFront() {
    // show() alone would leave a minimized window minimized, so that state is taken off first;
    // other states, such as maximized, are kept. The fields are not loaded again here.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace tarvik
