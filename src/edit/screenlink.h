#pragma once

#include "model/scrparamunit.h"

#include <QString>
#include <QStringList>

namespace quorlin {

// Four dotted decimal numbers 0..255, nothing else: what an IP field takes.
bool IsIpv4Text(const QString& text);

struct Session;
class LabelTables;

// The link fields of the screen panel and its connection tab, without
// widgets. Lists are item indexes, -1 without a selection.
struct ScreenLinkValues {
    QString TxtAddress;
    int ComScrSendMode = 0; // 0 "RS232/485", 1 "TCP/IP"
    QStringList ComCommPortItems;
    int ComCommPortIndex = -1;
    QStringList ComBpsItems;
    int ComBpsIndex = -1;
    QString TxtScrIP;
    QString txtLocalPort;
    bool CheckBoxUsb = false;

    // The connection tab: the controller's new settings.
    QString txtNewPort;
    QString txtNowIP;
    QString txtNewIP;
    int comboNewBpsIndex = -1;
    QString txtNewAddress;

    // Which fields the link type enables.
    bool TxtScrIPEnabled = false;
    bool txtLocalPortEnabled = false;
    bool txtNewIPEnabled = false;
    bool txtNewPortEnabled = false;
    bool ComCommPortEnabled = true;
    bool ComBpsEnabled = true;
    bool comboNewBpsEnabled = true;
    bool txtNewAddressEnabled = true;

    QString ComCommPortText() const;
    QString ComBpsText() const;

    bool operator==(const ScreenLinkValues&) const = default;
};

// Fills the fields from `screen`. `ports` is the list of the port numbers
// that can be opened; it is used only for a serial link (probing ports takes
// time). The baud lists are the baud-rate table; a rate not in it selects
// item 2 ("38400").
void ShowScreenLink(ScreenLinkValues& v, const TScrParam& screen, const QStringList& bauds,
                    const QStringList& ports);

// The enabled states for the selected link type.
void UpdateLinkFieldStates(ScreenLinkValues& v);

// The commit: the address and the local port are reduced to their digits
// (and written back), then the link is stored into the current screen and
// Modified is raised. False when no screen is current.
bool CommitScreenLink(Session& s, ScreenLinkValues& v);

// What is wrong with the link as typed, in the current language, for a note
// beside the fields; empty when it is usable. The fields are stored anyway,
// as typed, so nothing is lost.
QString ScreenLinkProblem(const ScreenLinkValues& v, int language);

} // namespace quorlin
