/*
 * An answer of whitespace alone, such as a lone newline, counts as no handler, as does no answer;
 * addresses are opened through QDesktopServices.
 */
#include "platform/urlhandler.h"

#include "platform/process.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tavrel {

bool hasHtmlHandler()
{
    const auto answer = runAndCapture({"xdg-mime", "query", "default", "text/html"}, 2000);
    return answer && answer->find_first_not_of(" \t\r\n") != std::string::npos;
}

void openUrl(const std::string &url)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace tavrel
