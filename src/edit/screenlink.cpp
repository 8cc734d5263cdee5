/*
 * Moves a screen's connection settings between its TScrSendParam and the ScreenLinkValues behind
 * the link editor. ShowScreenLink fills the values and enabled flags, and ScreenLinkProblem checks
 * the network fields. CommitScreenLink writes the values to the current screen and marks the
 * session modified.
 */
#include "screenlink.h"

#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/session.h"

namespace quorlin {
namespace {

QString ItemText(const QStringList& items, int index) {
    // An index outside the list, such as -1 for no selection, gives empty text.
    return index >= 0 && index < items.size() ? items[index] : QString();
}

} // namespace

bool IsIpv4Text(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QString ScreenLinkValues::ComCommPortText() const {
    return ItemText(ComCommPortItems, ComCommPortIndex);
}

QString ScreenLinkValues::ComBpsText() const {
    return ItemText(ComBpsItems, ComBpsIndex);
}

void ShowScreenLink(ScreenLinkValues& v, const TScrParam& screen, const QStringList& bauds,
                    const QStringList& ports) {
    const TScrSendParam& p = screen.SendParam;
    v.TxtAddress = QString::number(p.ScrAddress);
    // Any nonzero send mode shows as network (1); 0 is serial.
    v.ComScrSendMode = p.ScrSendMode == 0 ? 0 : 1;
    v.ComBpsItems = bauds;
    // The stored baud rate is looked up by its text. When absent, entry 2 is chosen if the list
    // has more than two entries, otherwise none.
    v.ComBpsIndex = IndexOfString(QString::number(p.ScrBps), bauds, bauds.size() > 2 ? 2 : -1);
    v.TxtScrIP = p.ScrIP;
    v.txtLocalPort = QString::number(p.ScrPort);
    v.CheckBoxUsb = p.SaveToUSB == 1;
    // The port list is filled only in serial mode, preferring the stored port, then the first
    // entry, or none for an empty list.
    if (v.ComScrSendMode == 0) {
        v.ComCommPortItems = ports;
        v.ComCommPortIndex = ports.isEmpty() ? -1 : 0;
        v.ComCommPortIndex =
            IndexOfString(QString::number(p.ScrComPort), ports, v.ComCommPortIndex);
    }
    // The new-settings fields start from the current values.
    v.txtNewPort = QString::number(p.ScrPort);
    v.txtNowIP = v.TxtScrIP;
    v.txtNewIP = v.TxtScrIP;
    v.comboNewBpsIndex = v.ComBpsIndex;
    v.txtNewAddress = v.TxtAddress;
    UpdateLinkFieldStates(v);
}

void UpdateLinkFieldStates(ScreenLinkValues& v) {
    const bool net = v.ComScrSendMode == 1;
    v.TxtScrIPEnabled = net;
    v.txtLocalPortEnabled = net;
    v.txtNewPortEnabled = net;
    v.ComCommPortEnabled = !net;
    v.ComBpsEnabled = !net;
    v.comboNewBpsEnabled = !net;
    v.txtNewAddressEnabled = !net;
    // The serial network-settings command carries a new IP address too.
    v.txtNewIPEnabled = true;
}

bool CommitScreenLink(Session& s, ScreenLinkValues& v) {
    TScrParam* scr = s.CurrentScreen();
    if (!scr)
        return false;
    // Boxes are reduced to digits first, so they show the numbers actually stored.
    v.TxtAddress = DigitsOnly(v.TxtAddress);
    v.txtLocalPort = DigitsOnly(v.txtLocalPort);
    TScrSendParam& p = scr->SendParam;
    p.ScrAddress = DigitsToInt(v.TxtAddress);
    p.ScrSendMode = v.ComScrSendMode;
    // Port and baud rate are parsed from the text of the selected entries.
    p.ScrComPort = DigitsToInt(v.ComCommPortText());
    p.ScrBps = DigitsToInt(v.ComBpsText());
    p.ScrIP = v.TxtScrIP;
    p.ScrPort = DigitsToInt(v.txtLocalPort);
    s.Modified = true;
    return true;
}

QString ScreenLinkProblem(const ScreenLinkValues& v, int language) {
    if (v.ComScrSendMode != 1)
        return {};
    if (!IsIpv4Text(v.TxtScrIP))
        return OwnLabel(language, "edit.badIp").arg(v.TxtScrIP);
    // The -1 fallback puts a box that yields no number outside the accepted 0..65535 range.
    const int port = DigitsToInt(v.txtLocalPort, -1);
    if (port < 0 || port > 65535)
        return OwnLabel(language, "edit.badPort").arg(v.txtLocalPort);
    return {};
}

} // namespace quorlin
