// The read-out texts in the user's locale: only the decimal separator follows it (the reverb
// time); the digits stay 0 to 9.
#include "ReadOutTexts.h"

#include <QLocale>

#include "device/Texts.h"

namespace corvan {

QString ReadOutLabelText(device::ReadOutRule rule, std::int32_t n) {
  const QByteArray separator = QLocale::system().decimalPoint().toUtf8();
  return QString::fromStdString(device::ReadOutText(
      rule, n, std::string_view(separator.constData(), static_cast<std::size_t>(separator.size()))));
}

}  // namespace corvan
