// Control texts with "~" before their mnemonic letter, as Qt shows them.
#pragma once

#include <QChar>
#include <QString>

#include <string>

namespace pmmnemonic {

// The text for a Qt button: "~" becomes Qt's "&", a literal "&" is doubled.
QString forButton(const std::string& text);
// The text without its "~".
QString plain(const std::string& text);
// The mnemonic letter (lower case), or a null QChar.
QChar letter(const std::string& text);

}  // namespace pmmnemonic
