/*
 * Turns the program's arguments into a CommandLine value and answers help and version requests on
 * standard output. One Qt parser both reads the options and produces the help text, so an option
 * declared there is documented there too. Checks run in a fixed order: parse errors, help,
 * version, then the number of files. The first that applies returns early, before the simulator,
 * files and library fields are filled in.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>

#include "corvan/Version.h"

namespace corvan {

namespace {

// Converts to the locale's encoding and writes by byte count, which can exceed the character
// count. The flush puts the text out at once, even when the stream is a buffered pipe.
void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

// The first entry of arguments must be the program's name, since the parser skips it.
CommandLine ReadCommandLine(const QStringList& arguments, bool reportErrors) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("A patch editor for the Corvan guitar multi-effects processor: every change is sent to the\n"
                     "device at once. Without a MIDI device it sends to its own simulated device, \"Corvan\n"
                     "Simulator\", listed after the system's MIDI ports; Options > Device Monitor shows what it\n"
                     "receives. \"Simulator=0\" in the [Midi] section of CORVAN.INI leaves it out as well."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption noSimulator(QStringLiteral("no-simulator"),
                                       QStringLiteral("List only the system's MIDI ports, not Corvan Simulator."));
  parser.addOption(noSimulator);
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("A patch file (.syx) to open and send, as Open does; BANK@N opens patch N "
                     "of a bank file (many patches in one .syx), counted from 1."),
      QStringLiteral("[FILE]"));
  const QCommandLineOption library(QStringLiteral("library"),
                                   QStringLiteral("Add DIR to the patch library and open its window."),
                                   QStringLiteral("DIR"));
  parser.addOption(library);

  CommandLine result;
  const QString program = QStringLiteral("corvan-editor");
  // parse() only returns false on an error, where process() would print and end the program
  // itself. An unknown option is caught here even beside --help.
  if (!parser.parse(arguments)) {
    // With reportErrors false, an error prints nothing and sets no exit code here.
    if (reportErrors) {
      Print(stderr, program + QStringLiteral(": ") + parser.errorText() + QStringLiteral("\nTry '") + program +
                        QStringLiteral(" --help' for more information.\n"));
      result.exitCode = 2;
    }
    return result;
  }
  // addHelpOption() also accepts --help-all, which the returned option does not cover.
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    // Without the application object the parser does not know the program's name yet.
    Print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), program));
    result.exitCode = 0;
    return result;
  }
  if (parser.isSet(version)) {
    Print(stdout, program + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n') +
                      QString::fromLatin1(kLicenceNotice) + QLatin1Char('\n'));
    result.exitCode = 0;
    return result;
  }
  // For "a.syx b.syx" the message names b.syx, the first one too many.
  if (parser.positionalArguments().size() > 1) {
    if (reportErrors) {
      Print(stderr, program + QStringLiteral(": unexpected argument '") + parser.positionalArguments().at(1) +
                        QStringLiteral("': the editor opens one patch file\nTry '") + program +
                        QStringLiteral(" --help' for more information.\n"));
      result.exitCode = 2;
    }
    return result;
  }
  result.simulator = !parser.isSet(noSimulator);
  result.files = parser.positionalArguments();
  // Empty without --library; if it is repeated, the last folder counts.
  result.library = parser.value(library);
  return result;
}

}  // namespace corvan
