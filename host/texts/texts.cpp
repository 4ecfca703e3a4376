/*
 * Turns a text id and its arguments into a finished UTF-8 message in English or Russian. FormOf
 * finds the id's row in one constant table and picks the wording by the current language, Filled
 * puts the arguments in place of %1 to %4, and Say hands the result back as a string of its own.
 * SayCountAs adds a step between the two: it splits the wording at bars and chooses the form that
 * agrees with a number. Two process-wide settings stand beside the table, the language and whether
 * details are shown; both have defaults, so no call has to come first.
 */
#include "host/texts/texts.h"

#include <algorithm>
#include <atomic>
#include <string_view>

namespace host {

namespace {

// One message in both languages. It is a plain aggregate and the table fills it by position, so
// the order of the members is part of the table's format: with En and Ru exchanged everything
// would still compile, both being const char*, and each language would show the other's wording.
struct TEntry {
  // The key that FormOf compares. Rows need not follow any order, since the search goes through
  // them one by one, but an id should stand in one row only: a second row with the same id would
  // never be reached.
  TText Id;
  // A wording may hold several forms divided by bars, singular first, as in "%1 document|%1
  // documents"; such a text has to be said through SayCount or SayCountAs, which split it. It must
  // not be null, because the pointer goes straight into a string_view, which measures it up to its
  // terminating zero.
  const char* En;
  // The arguments keep their numbers here but may stand in another order: ExportWriting has %1
  // before %2 in English and %2 before %1 in Russian. A counted text has up to three forms, for 1,
  // for 2 to 4 and for 5 and more. The number of forms need not match the English one: DiffSide
  // has two in English and a single one here.
  const char* Ru;
};

// UTF-8; %1 to %4 are the arguments.
const TEntry kTexts[] = {
    {TText::NoSuchFile, "%1: no such file", "%1: нет такого файла"},
    {TText::IsFolder, "%1 is a folder, not a documents file", "%1 - папка, а не файл документов"},
    {TText::NotAFile, "%1 is not a regular file (a pipe, a device or a terminal); name the documents file itself",
     "%1 - не обычный файл (канал, устройство или терминал); укажите сам файл документов"},
    {TText::FileChanged, "%1 changed while it was being read; the listing would be of neither version",
     "%1 изменился во время чтения; список не был бы ни одной из версий"},
    {TText::NotDocuments, "%1 is not a documents file: its first line does not begin with ZVEN3:",
     "%1 - не файл документов: его первая строка не начинается с ZVEN3:"},
    {TText::ModuleRefused, "the module does not open %1", "модуль не открывает %1"},
    {TText::FileOpeningOff, "the module opens no files: the setting Allow_OPEN_FILE is off",
     "модуль не открывает файлы: настройка Allow_OPEN_FILE выключена"},
    {TText::OpenStopped, "the opening of %1 was stopped", "открытие %1 остановлено"},
    {TText::AnsweredZero, "%1 answered 0, for which the host unloads a module",
     "%1 ответила 0, и хост выгружает модуль"},
    {TText::CommandLineRefused, "the module did not open the file of the command line",
     "модуль не открыл файл из командной строки"},
    {TText::NoPrefix,
     "the module registers no command prefix, so the host never hands it a command line "
     "(Allow_OPEN_COMMANDLINE is off)",
     "модуль не регистрирует префикс команды, и хост не передает ему командную строку "
     "(Allow_OPEN_COMMANDLINE выключена)"},
    {TText::ListingCancelled, "the listing was cancelled", "чтение списка отменено"},
    {TText::RunCancelled, "cancelled: the run stops, and what it was writing is removed",
     "отменено: работа прервана, то, что она записывала, удалено"},
    {TText::RunStoppedBy, "stopped by %1: the run ends, and what it was writing is removed",
     "остановлено сигналом %1: работа прервана, то, что она записывала, удалено"},
    {TText::ListingRefused, "the module could not list the documents", "модуль не смог составить список документов"},
    {TText::NoPage, "the module wrote no page for the document", "модуль не записал страницу документа"},
    {TText::NoItem, "no item %1: the listing has %2 items", "нет элемента %1: в списке %2 элементов"},
    {TText::NoNumber, "no document numbered %1", "нет документа с номером %1"},
    {TText::ItemColumnCount, "item %1: CustomColumnNumber %2", "элемент %1: CustomColumnNumber %2"},
    {TText::ItemNoColumnData, "item %1: %2 custom columns but no CustomColumnData",
     "элемент %1: %2 колонок, но нет CustomColumnData"},
    {TText::ItemUserBlock, "item %1: a user data block of %2 bytes", "элемент %1: блок данных в %2 байт"},
    {TText::Totals, "documents: %1, with a parse error: %2, with tag errors: %3, sum of amounts: %4",
     "документов: %1, с ошибкой разбора: %2, с ошибками тэгов: %3, сумма: %4"},
    {TText::TotalsUnreadable, "amounts not readable, so in no sum: %1", "сумм не прочитано, в сумму не вошли: %1"},
    {TText::TotalsNone, "no totals: %1", "итогов нет: %1"},
    {TText::ListedOtherBytes, "the file changed after the module listed it, so the host's reading is of other bytes",
     "файл изменился после того, как модуль составил список, и хост прочитал уже другие байты"},
    {TText::WrittenJustBeforeOpen,
     "the file was written just before the command line opened it, so the host cannot tell that it read the bytes the "
     "module listed; open it again",
     "файл записан перед самым открытием через командную строку, и хост не может знать, что прочитал те же байты, что "
     "и модуль; откройте его еще раз"},
    {TText::Tags, "tags", "тэги"},
    {TText::SetNeverRead, "--set %1: the module never read this setting, so it had no effect (a misspelt name?)",
     "--set %1: модуль не читал эту настройку, она ни на что не повлияла (опечатка в имени?)"},
    {TText::SetSwitchWordIsOn,
     "--set %1=%2: the module takes any text but an empty one as on, so this turns %1 on; "
     "--set %1= turns it off",
     "--set %1=%2: модуль считает включенным любой непустой текст, так что это включает %1; "
     "выключает --set %1="},
    {TText::SetSavedToOverlay,
     "the settings were saved to this run's private copy of the store (%1), which goes with the run; "
     "the store itself is unchanged",
     "настройки сохранены в личную копию хранилища этого запуска (%1), которая удаляется с ним; "
     "само хранилище не изменилось"},
    {TText::RegistryNotStore, "--registry %1: the file exists but is not a settings store; it is left as it is",
     "--registry %1: файл есть, но это не хранилище настроек; он не тронут"},
    {TText::RegistryNoFolder, "--registry %1: the folder %2 does not exist", "--registry %1: нет папки %2"},
    {TText::RegistryIsFolder, "--registry %1 is a folder", "--registry %1 - папка"},
    {TText::StoreDamaged, "the settings store %1 is damaged: its line %2 does not read; it is left as it is",
     "хранилище настроек %1 повреждено: не читается его строка %2; оно не тронуто"},
    {TText::StoreUnreadable, "cannot read the settings store %1: %2", "не удается прочитать хранилище настроек %1: %2"},
    {TText::StoreNotSaved, "the settings were not saved to %1: %2", "настройки не сохранены в %1: %2"},
    {TText::NoModule, "no module at %1", "нет модуля %1"},
    {TText::NoModuleFolder, "no folder %1", "нет папки %1"},
    {TText::ModuleNotLoaded, "cannot load the module %1: %2", "не удается загрузить модуль %1: %2"},
    {TText::NoOwnFolder, "cannot tell where zvenhost lives; give --module",
     "не удается узнать, где лежит zvenhost; укажите --module"},
    {TText::NoFullPath, "cannot make a full path of %1", "не удается построить полный путь для %1"},
    {TText::NoTempFolder, "no temporary folder", "нет папки для временных файлов"},
    {TText::NoFolderIn, "cannot create a folder in %1", "не удается создать папку в %1"},
    {TText::BatchNoOutputs, "cannot write the batch's output files in %1",
     "не удается записать выходные файлы пакета в %1"},
    {TText::BatchEnded, "batch: command %1 ended the run; %2 command(s) not run",
     "batch: команда %1 завершила прогон; не выполнено команд: %2"},
    {TText::PanelNeedsFile, "panel needs a FILE", "для panel нужен FILE"},
    {TText::PanelNeedsTerminal, "panel needs a terminal", "для panel нужен терминал"},
    {TText::CommandUnknown, "unknown command %1 (see --help)", "неизвестная команда %1 (см. --help)"},
    {TText::NoCommand, "no command (see --help)", "не задана команда (см. --help)"},
    {TText::SeeHelp, "see --help", "см. --help"},
    {TText::UsageHead, "usage: zvenhost COMMAND [ARGS] [OPTIONS]", "вызов: zvenhost КОМАНДА [АРГУМЕНТЫ] [ПАРАМЕТРЫ]"},
    {TText::UsageCommandHead, "usage: zvenhost %1 [OPTIONS]", "вызов: zvenhost %1 [ПАРАМЕТРЫ]"},
    {TText::UsageIntro, "Drives the module through its ten exports as FAR Manager 1.70 does.",
     "Вызывает модуль через его десять экспортов, как это делает FAR Manager 1.70."},
    {TText::UsageCommands, "commands:", "команды:"},
    {TText::UsageList,
     "open FILE as the host does (Enter on the file) and show the panel;\n"
     "--command TEXT: open through the command line (TEXT follows the prefix)",
     "открыть FILE, как это делает хост (Enter на файле), и показать панель;\n"
     "--command TEXT: открыть через командную строку (TEXT идет после префикса)"},
    {TText::UsageView,
     "the page of item INDEX (from 0), or of the first document numbered N\n"
     "(--number N), as F3 (F4 with --edit) gets it; --raw: its exact bytes\n"
     "(on a terminal with their control characters escaped)",
     "страница элемента INDEX (от 0) или первого документа с номером N\n"
     "(--number N), как ее получает F3 (F4 с --edit); --raw: ее байты как есть\n"
     "(на терминале с экранированными управляющими символами)"},
    {TText::UsageCheck,
     "the reconciliation report: totals, sums of clean documents and of those with\n"
     "errors, per type and per FIELD (%1), the documents\n"
     "with errors, duplicates and warnings; exit code 5 when any document has an error.\n"
     "Of many files or a folder's documents files: each file's report, a row per file\n"
     "and the totals over all (exit code 3 when a file could not be read and none has\n"
     "errors); --html PATH writes the check as one self-contained page with charts",
     "сверочный отчет: итоги, суммы документов без ошибок и с ошибками, по типам\n"
     "и по полю FIELD (%1), документы с ошибками,\n"
     "повторы и предупреждения; код выхода 5, если хоть в одном документе есть ошибка.\n"
     "Для многих файлов или файлов документов папки: отчет каждого файла, строка на\n"
     "файл и итоги по всем (код 3, если файл не прочитан, а ошибок нет ни в одном);\n"
     "--html PATH пишет проверку одной самодостаточной страницей с диаграммами"},
    {TText::UsageExport,
     "every document as a CSV row (--csv) or a JSON object (--json); a CSV cell\n"
     "that begins with =, +, -, @, a TAB or a CR gets an apostrophe before it, so\n"
     "that a spreadsheet does not run it as a formula, unless it is a plain number\n"
     "(-0.05) or --keep-formulas is given. Of many files or a folder: one table,\n"
     "its first column \"file\"",
     "каждый документ строкой CSV (--csv) или объектом JSON (--json); перед ячейкой\n"
     "CSV, которая начинается с =, +, -, @, табуляции или CR, ставится апостроф,\n"
     "чтобы электронная таблица не выполнила ее как формулу, если это не простое\n"
     "число (-0.05) и не задан --keep-formulas. Для многих файлов или папки: одна\n"
     "таблица, первый столбец \"file\""},
    {TText::UsageDiff,
     "documents added, removed and changed; exit code 7 when the files differ",
     "добавленные, удаленные и измененные документы; код выхода 7, если файлы различаются"},
    {TText::UsageInfo,
     "what GetPluginInfo answers",
     "что отвечает GetPluginInfo"},
    {TText::UsageConfig,
     "Configure, answered by --script or at the terminal",
     "Configure, с ответами из --script или с терминала"},
    {TText::UsagePanel,
     "the panel on the whole terminal, used with the host's keys",
     "панель на весь терминал, с клавишами хоста"},
    {TText::UsageBatch,
     "the commands in FILE, one per line (as here, without zvenhost), in this one\n"
     "process, each meeting a freshly loaded module; each command's output, messages\n"
     "and exit code reported apart (with --out: DIR/N.out, N.err, N.rc for the N-th)",
     "команды из FILE, по одной в строке (как здесь, без zvenhost), в этом одном\n"
     "процессе, каждая со свежезагруженным модулем; вывод, сообщения и код выхода\n"
     "каждой команды отдельно (с --out: DIR/N.out, N.err, N.rc для N-й)"},
    {TText::UsageRunOptions, "options of every command but batch:", "параметры всех команд, кроме batch:"},
    {TText::UsageOptions, "options:", "параметры:"},
    {TText::UsageExitCodes,
     "exit codes: 0 done, 1 the module refused or the file is no documents file, 2 bad\n"
     "arguments (an output that is an input and a damaged settings store too), 3 a file or\n"
     "the module is missing or not a file, or the output or the settings could not be\n"
     "written, 4 the module misbehaved or the script did not fit, 5 check found errors,\n"
     "6 cancelled (Esc or Ctrl+C, or the output closed), 7 diff found differences; SIGTERM\n"
     "and SIGHUP stop a run as Ctrl+C does, and it ends by the signal (status 128 + N)",
     "коды выхода: 0 выполнено, 1 модуль отказал или файл - не файл документов, 2 неверные\n"
     "аргументы (и вывод, который есть вход, и поврежденное хранилище настроек), 3 файла или\n"
     "модуля нет или это не файл, или вывод или настройки не записаны, 4 модуль повел себя\n"
     "неправильно или сценарий не подошел, 5 check нашел ошибки, 6 отменено (Esc или Ctrl+C,\n"
     "или вывод закрыт), 7 diff нашел различия; SIGTERM и SIGHUP прерывают работу, как\n"
     "Ctrl+C, и она завершается этим сигналом (статус 128 + N)"},
    {TText::OptRegistry, "the settings store (default: the per-user store)",
     "хранилище настроек (по умолчанию: хранилище пользователя)"},
    {TText::OptSet, "a setting for this run only (the store itself is never changed)",
     "настройка только для этого запуска (само хранилище не меняется)"},
    {TText::OptModule, "the module (default: %1 beside zvenhost)", "модуль (по умолчанию: %1 рядом с zvenhost)"},
    {TText::OptModuleDir, "where the host says the module lives (language, help, dictionary)",
     "папка модуля, как ее называет хост (язык, помощь, словарь)"},
    {TText::OptLang, "interface language (default en)", "язык интерфейса (по умолчанию en)"},
    {TText::OptScript, "answers for menus, messages, dialogs and the editor",
     "ответы для меню, сообщений, диалогов и редактора"},
    {TText::OptTrace, "every host service call on the error stream", "каждый вызов служб хоста в поток ошибок"},
    {TText::OptHelp, "this text; the version", "этот текст; версия"},
    {TText::ArgNotTaken, "%1 does not take %2 (see --help)", "%1 не принимает %2 (см. --help)"},
    {TText::OptionUnknown, "unknown option %1 (see --help)", "неизвестный параметр %1 (см. --help)"},
    {TText::OptionNeedsValue, "%1 needs a value (see --help)", "%1: нужно значение (см. --help)"},
    {TText::OptionOnce, "%1 is given more than once", "%1 задан больше одного раза"},
    {TText::FlagNoValue, "%1 takes no value: %2", "%1 не принимает значения: %2"},
    {TText::ArgsNotUnderstood, "the command line is not understood: %1 (see --help)",
     "командная строка не понята: %1 (см. --help)"},
    {TText::ArgCount, "%1 takes %2 argument(s), not %3 (see --help)",
     "%1 принимает аргументов: %2, а не %3 (см. --help)"},
    {TText::SetNeedsPair, "--set needs NAME=VALUE: %1", "--set: нужно ИМЯ=ЗНАЧЕНИЕ: %1"},
    {TText::LangChoice, "--lang takes en or ru", "--lang: en или ru"},
    {TText::OptionNeedsFile, "%1 needs a file", "%1: нужен файл"},
    {TText::OptionNeedsFolder, "%1 needs a folder", "%1: нужна папка"},
    {TText::RunOptionRefused, "%1 takes no option %2 (each command names its own)",
     "%1 не принимает параметр %2 (каждая команда задает свои)"},
    {TText::FiltersNeedFile, "the filters go with list FILE, not with --command",
     "фильтры задаются с list FILE, а не с --command"},
    {TText::NumberInDigits, "--number takes the document's number in digits: %1",
     "--number: нужен номер документа цифрами: %1"},
    {TText::IndexFromZero, "INDEX must be a number from 0: %1", "INDEX должен быть числом от 0: %1"},
    {TText::GroupByChoice, "--group-by takes %1, not %2", "--group-by: %1, а не %2"},
    {TText::Or, " or ", " или "},
    {TText::ExportOneFormat, "export takes one of --csv and --json", "export: нужен один из --csv и --json"},
    {TText::EncodingChoice, "--encoding takes utf-8, utf-8-bom or cp1251, not %1",
     "--encoding: utf-8, utf-8-bom или cp1251, а не %1"},
    {TText::NoMatch, "no document matches %1", "ни один документ не подходит под %1"},
    {TText::InfoTitle, "Info", "Информация"},
    {TText::InfoFile, "File", "Файл"},
    {TText::InfoDocuments, "Documents", "Документов"},
    {TText::InfoClean, "Clean", "Без ошибок"},
    {TText::InfoParseError, "With a parse error", "С ошибкой разбора"},
    {TText::InfoTagErrors, "With tag errors", "С ошибками тэгов"},
    {TText::InfoSumClean, "Sum of the clean", "Сумма без ошибок"},
    {TText::InfoSumErrors, "Sum with errors", "Сумма с ошибками"},
    {TText::InfoUnreadable, "Amounts not readable", "Сумм не прочитано"},
    {TText::InfoNoTotals, "No totals: %1", "Итогов нет: %1"},
    {TText::FilterShown, "Filter: with errors, %1 of %2", "Фильтр: с ошибками, %1 из %2"},
    {TText::FilterNeedsReport, "The filter needs the file read whole: %1", "Фильтру нужно прочитать файл целиком: %1"},
    {TText::QueryUnknownField, "unknown field «%1»: the fields are %2", "неизвестное поле «%1»: поля — %2"},
    {TText::QueryNoValue, "%1 takes no value", "%1 не принимает значения"},
    {TText::QueryNeedsValue, "%1 needs a comparison and a value, as in %1=...",
     "%1: нужно сравнение и значение, например %1=..."},
    {TText::QueryOnlyEquals, "%1 is compared with = only", "%1 сравнивается только через ="},
    {TText::QueryOpenQuote, "the quote is not closed", "кавычка не закрыта"},
    {TText::QueryAfterQuote, "a blank must follow the closing quote", "после закрывающей кавычки нужен пробел"},
    {TText::QueryBadAmount, "an amount is digits with at most two decimals: «%1»",
     "сумма — цифры, не больше двух знаков после точки: «%1»"},
    {TText::QueryBadNumber, "a document number is an integer: «%1»", "номер документа — целое число: «%1»"},
    {TText::QueryBadDate, "a day is DD.MM.YYYY, DD.MM or YYYY-MM-DD: «%1»",
     "день — ДД.ММ.ГГГГ, ДД.ММ или ГГГГ-ММ-ДД: «%1»"},
    {TText::QueryMixedYears, "both ends of a range of days have a year, or neither: «%1»",
     "год есть у обоих концов диапазона дней или ни у одного: «%1»"},
    {TText::QueryBackwards, "the range ends before it begins: «%1»", "диапазон кончается раньше, чем начинается: «%1»"},
    {TText::QueryAt, "at character %1: %2", "в знаке %1: %2"},
    {TText::PromptFilter, "Filter: ", "Фильтр: "},
    {TText::PromptSelect, "Select: ", "Выделить: "},
    {TText::PromptDeselect, "Deselect: ", "Снять выделение: "},
    {TText::PromptExport, "Export to CSV file: ", "Экспорт в файл CSV: "},
    {TText::FrameFilter, "Filter: %1, %2 of %3", "Фильтр: %1, %2 из %3"},
    {TText::FrameFilterCount, "Filter: %1 of %2", "Фильтр: %1 из %2"},
    {TText::FrameWithErrors, "with errors", "с ошибками"},
    {TText::FrameSums, ", clean %1, with errors %2", ", без ошибок %1, с ошибками %2"},
    {TText::FrameSumsAlone, "clean %1, with errors %2", "без ошибок %1, с ошибками %2"},
    {TText::FrameSumsShort, ": %1 / err. %2", ": %1 / ош. %2"},
    {TText::FrameUnreadable, ", not readable %1", ", не прочитано %1"},
    {TText::FrameSelected, "%1 selected", "Выделено %1"},
    {TText::InfoFilterTitle, "Filter", "Фильтр"},
    {TText::InfoSelectedTitle, "Selected", "Выделено"},
    {TText::InfoShownOf, "%1 of %2", "%1 из %2"},
    {TText::ExportTitle, "Export", "Экспорт"},
    {TText::ExportWriting, "Writing %1 document(s) to %2...", "Запись документов в %2: %1..."},
    {TText::ExportDone, "%1 document(s) written to %2", "Документов записано в %2: %1"},
    {TText::ExportFailed, "Nothing was written:", "Ничего не записано:"},
    {TText::ExportIsInput, "%1 is the documents file itself", "%1 — это сам файл документов"},
    {TText::CountsTitle, "Counts by %1: %2 of %3 documents", "Счет по полю %1: %2 из %3 документов"},
    {TText::CountsField, "Count by field", "Счет по полю"},
    {TText::CountsValue, "Value", "Значение"},
    {TText::CountsDocs, "Docs", "Док."},
    {TText::CountsClean, "Clean sum", "Без ошибок"},
    {TText::CountsErrors, "With errors", "С ошибками"},
    {TText::CountsUnreadable, "Not read", "Не прочит."},
    {TText::CountsTotal, "%1 value(s)", "Значений: %1"},
    {TText::CountsKeys, "Enter: filter to it; Ctrl+F3..F6: sort", "Enter: фильтр по нему; Ctrl+F3..F6: порядок"},
    {TText::KeysTitle, "Keys of zvenhost's panel", "Клавиши панели zvenhost"},
    {TText::KeysIntro, "The host's own keys; the module's help tells what the panel shows:",
     "Собственные клавиши хоста; что показывает панель, говорит помощь модуля:"},
    {TText::KeysModuleHelp, "the module's help", "помощь модуля"},
    {TText::KeysPanel, "In the panel", "В панели"},
    {TText::KeysViewer, "In the viewer (F3)", "В просмотре (F3)"},
    {TText::KeysCounts, "In the value counts", "В счете значений"},
    {TText::KeysConditions, "Conditions (Shift+F7, Gray+, Gray-), separated by blanks, all must hold:",
     "Условия (Shift+F7, Gray+, Gray-) через пробел, должны выполняться все:"},
    {TText::KeysConditionsNote,
     "payer, payee and creator are the client codes; a star ends a code's start; a value with blanks is quoted; a day without a year is that day of any year; both ends of a range count; ! before a condition turns it round; an amount that cannot be read meets no amount condition.",
     "payer, payee и creator - коды клиентов; звездочка в конце - начало кода; значение с пробелами берется в кавычки; день без года - этот день любого года; оба конца диапазона входят в него; ! перед условием обращает его; непрочитанная сумма не подходит ни под одно условие на сумму."},
    {TText::KeyMove, "move", "перемещение"},
    {TText::KeySearch, "quick search by name (Ctrl+Down: the next match; Enter or Esc ends it)",
     "быстрый поиск по имени (Ctrl+Down: следующее совпадение; Enter или Esc заканчивают)"},
    {TText::KeySort, "sort by name, time, size (the amount when shown as size), unsorted; again: reversed",
     "порядок по имени, времени, размеру (сумме, если она показана как размер), без порядка; еще раз: обратный"},
    {TText::KeyViewPage, "the item's page in the viewer", "страница документа в просмотре"},
    {TText::KeyEditPage, "a copy of the item's page in $VISUAL or $EDITOR (else vi), in the terminal's encoding; edits are not saved into the file",
     "копия страницы документа в $VISUAL или $EDITOR (иначе vi), в кодировке терминала; правка в файл не попадает"},
    {TText::KeyReread, "the file read again as it stands now (the frame says when it changed)",
     "файл прочитать заново, как он есть сейчас (рамка говорит, когда он изменился)"},
    {TText::KeyErrorsOnly, "only the documents with errors, and all again", "только документы с ошибками, и снова все"},
    {TText::KeyFilter, "filter by conditions (below); an empty line clears it", "фильтр по условиям (ниже); пустая строка его снимает"},
    {TText::KeyClearFilter, "clears the filter's conditions", "снимает условия фильтра"},
    {TText::KeyInsert, "selects the item or deselects it, and goes down", "выделяет документ или снимает выделение и идет вниз"},
    {TText::KeySelectBy, "selects the shown documents that meet a condition", "выделяет показанные документы, подходящие под условие"},
    {TText::KeyDeselectBy, "deselects the shown documents that meet a condition",
     "снимает выделение с показанных документов, подходящих под условие"},
    {TText::KeyInvert, "turns the selection of the shown documents round", "обращает выделение показанных документов"},
    {TText::KeyCounts, "value counts of a field, as check --group-by gives them", "счет значений поля, как в check --group-by"},
    {TText::KeyExport, "writes the selected documents (else the filtered ones, else the one under the cursor) to a CSV file, as export --csv does",
     "записывает выделенные документы (иначе отфильтрованные, иначе документ под курсором) в файл CSV, как export --csv"},
    {TText::KeyInfo, "the info panel: the file's counts and sums, the filter's and the selection's",
     "информационная панель: счет и суммы файла, фильтра и выделения"},
    {TText::KeySettings, "the module's settings; the panel is read again when one that shapes the listing changed",
     "настройки модуля; панель читается заново, когда изменилась влияющая на список"},
    {TText::KeyHelpKey, "this help", "эта помощь"},
    {TText::KeyLanguage, "the interface language, English or Russian", "язык интерфейса, английский или русский"},
    {TText::KeyQuitPanel, "quit", "выход"},
    {TText::KeyScroll, "scroll", "прокрутка"},
    {TText::KeyFind, "search from the top line shown (Shift+F7: the next match)", "поиск с верхней строки (Shift+F7: следующее)"},
    {TText::KeyCodePage, "ANSI 1251 or OEM 866", "ANSI 1251 или OEM 866"},
    {TText::KeyClose, "close", "закрыть"},
    {TText::KeyCountsSort, "sort by value, count, clean sum, sum with errors; again: reversed",
     "порядок по значению, числу, сумме без ошибок, сумме с ошибками; еще раз: обратный"},
    {TText::KeyCountsEnter, "adds the value to the filter", "добавляет значение к фильтру"},
    {TText::UsagePanelKeys, "keys:", "клавиши:"},
    {TText::SearchText, "Search: %1", "Поиск: %1"},
    {TText::PanelBoxTitle, "Panel", "Панель"},
    {TText::PanelCancelled, "The listing was cancelled: the panel is not opened.",
     "Чтение списка отменено: панель не открыта."},
    {TText::ViewBoxTitle, "View", "Просмотр"},
    {TText::PageNone, "The module wrote no page for this item.", "Модуль не записал страницу этого документа."},
    {TText::PanelReadAgain, "The file changed after the panel read it: the panel is read again.",
     "Файл изменился после того, как панель его прочитала: панель читается заново."},
    {TText::FileKeepsChanging, "the file keeps changing, so its figures cannot be told",
     "файл все время меняется, и его итоги не определить"},
    {TText::ReadingFile, "Reading the documents for the totals...", "Чтение документов для итогов..."},
    {TText::InfoBothErrors, "With both (counted twice)", "С обеими (учтены дважды)"},
    {TText::ViewSearchTitle, "Search", "Поиск"},
    {TText::ViewSearchPrompt, "Search for: ", "Искать: "},
    {TText::ViewNotFound, "\"%1\" was not found", "\"%1\" не найдено"},
    {TText::ViewNoFurther, "\"%1\" is not found after the line %2", "\"%1\" не найдено после строки %2"},
    {TText::LooksUtf8, "Looks like UTF-8; documents are Windows-1251",
     "Похоже на UTF-8; документы пишутся в 1251"},
    {TText::EditBoxTitle, "Edit", "Редактирование"},
    {TText::PageIsCopy, "The page opens as a copy: edits are not saved into the documents file.",
     "Страница открывается копией: правка не попадет в файл документов."},
    {TText::EditButton, "Edit", "Править"},
    {TText::CancelButton, "Cancel", "Отмена"},
    {TText::EditorNotStarted, "The editor %1 could not be started.", "Редактор %1 не удалось запустить."},
    {TText::EditorFailed, "The editor %1 ended with exit code %2.", "Редактор %1 завершился с кодом %2."},
    {TText::FileChangedNotice, "File changed on disk: Ctrl+R reads it again",
     "Файл изменился: Ctrl+R прочтет его заново"},
    {TText::OpeningFile, "Opening %1...", "Открытие %1..."},
    {TText::RereadCancelled, "Reading the file again was cancelled: the panel shows it as it was read before.",
     "Повторное чтение файла отменено: панель показывает его прочитанным прежде."},
    {TText::RereadFailed, "The file was not read again (%1): the panel shows it as it was read before.",
     "Файл не прочитан заново (%1): панель показывает его прочитанным прежде."},
    {TText::BomRefused,
     "%1 begins with a UTF-8 byte-order mark, while documents are Windows-1251 text; the host does not open such "
     "a file by Enter",
     "%1 начинается с метки порядка байтов UTF-8, а документы пишутся в Windows-1251; такой файл по Enter не "
     "открывается"},
    {TText::KeyHelp, "Help", "Помощь"},
    {TText::KeyView, "View", "Просм"},
    {TText::KeyEdit, "Edit", "Редакт"},
    {TText::KeyErrors, "Errors", "Ошибки"},
    {TText::KeyAll, "All", "Все"},
    {TText::KeySetup, "Setup", "КонфМн"},
    {TText::KeyQuit, "Quit", "Выход"},
    {TText::CheckOf, "check of %1", "проверка %1"},
    {TText::CheckDocLine, "line %1 (index %2): %3", "строка %1 (индекс %2): %3"},
    {TText::DocSummary, "number %1, type %2, amount %3", "номер %1, тип %2, сумма %3"},
    {TText::DocWithDate, "number %1, type %2, date %3, amount %4", "номер %1, тип %2, дата %3, сумма %4"},
    {TText::AmountNotReadable, "not readable", "не прочитана"},
    {TText::ParseErrorLine, "parse error: %1", "ошибка разбора: %1"},
    {TText::NoDocumentInFile, "the file holds no document", "в файле нет ни одного документа"},
    {TText::WarningLine, "warning: %1", "предупреждение: %1"},
    {TText::CheckDocuments, "documents: %1 (clean %2, with a parse error %3, with tag errors %4)",
     "документов: %1 (без ошибок %2, с ошибкой разбора %3, с ошибками тэгов %4)"},
    {TText::CheckSumClean, "sum of clean documents: %1", "сумма документов без ошибок: %1"},
    {TText::CheckSumErrors, "sum of documents with errors: %1", "сумма документов с ошибками: %1"},
    {TText::ByType, "by type:", "по типам:"},
    {TText::ByPayer, "by payer:", "по плательщикам:"},
    {TText::ByPayee, "by payee:", "по получателям:"},
    {TText::ByCreator, "by creator:", "по составителям:"},
    {TText::ByDate, "by date:", "по датам:"},
    {TText::TallyLine, "%1: %2, clean %3, with errors %4", "%1: %2, без ошибок %3, с ошибками %4"},
    {TText::DocumentsCount, "%1 document|%1 documents", "%1 документ|%1 документа|%1 документов"},
    {TText::NoneValue, "(none)", "(нет)"},
    {TText::SameDocument, "lines %1 and %2 hold the same document: %3",
     "в строках %1 и %2 один и тот же документ: %3"},
    {TText::DocKey, "number %1, type %2 and date %3", "номер %1, тип %2, дата %3"},
    {TText::AndMore, " and %1 more", " и еще %1"},
    {TText::MoreDuplicates,
     "and %1 more line holds the same document as an earlier one|and %1 more lines hold the same document as "
     "earlier ones",
     "и еще в %1 строке тот же документ, что в строке выше|и еще в %1 строках тот же документ, что в строках "
     "выше|и еще в %1 строках тот же документ, что в строках выше"},
    // The parse errors when the module's language file does not name them.
    {TText::ParseNotDocument, "Not a document line", "Не строка документа"},
    {TText::ParseEndsInTag, "Line ends inside a tag", "Строка кончается внутри тэга"},
    {TText::ParseNoBar, "Wrong tag length, no bar after", "Нет черты в начале тэга"},
    {TText::ParseBadHeader, "Bad tag header or length", "Неверный заголовок или длина тэга"},
    {TText::WarnBom,
     "the file begins with a UTF-8 byte-order mark, while documents are Windows-1251 text; the host does not open "
     "such a file by Enter",
     "файл начинается с метки порядка байтов UTF-8, а документы пишутся в Windows-1251; такой файл по Enter не "
     "открывается"},
    {TText::WarnDictMissing, "the dictionary %1 is missing beside the module, so every tag is unknown",
     "словаря %1 нет рядом с модулем, и все тэги неизвестны"},
    {TText::WarnDictUnreadable,
     "the dictionary %1 cannot be read, so every tag is unknown (the module would not open the file)",
     "словарь %1 не читается, и все тэги неизвестны (модуль не открыл бы файл)"},
    {TText::WarnUtf8Lines, "%1 document line(s) look like UTF-8 text, while documents are Windows-1251 text: line %2",
     "строк документов, похожих на текст UTF-8 (а документы пишутся в Windows-1251): %1; строки: %2"},
    {TText::WarnZeroBytes, "zero bytes inside %1 document(s): line %2",
     "документов с нулевыми байтами: %1; строки: %2"},
    {TText::WarnControlChars, "control characters inside %1 document(s): line %2",
     "документов с управляющими знаками: %1; строки: %2"},
    {TText::WarnCp1251Lost, "%1 character(s) have no place in cp1251 and were written as ?",
     "знаков, которых нет в cp1251 и которые записаны как ?: %1"},
    {TText::DiffOf, "diff of %1 and %2", "сравнение %1 и %2"},
    {TText::DiffRemoved, "removed: old line %1, %2", "удален: старая строка %1, %2"},
    {TText::DiffAdded, "added: new line %1, %2", "добавлен: новая строка %1, %2"},
    {TText::DiffChanged, "changed: old line %1, new line %2, %3", "изменен: старая строка %1, новая строка %2, %3"},
    {TText::DiffWithErrors, " (with errors)", " (с ошибками)"},
    {TText::DiffAbsent, "(absent)", "(нет)"},
    {TText::DiffSame, "the files hold the same documents", "в файлах одни и те же документы"},
    {TText::DiffCounts, "added %1, removed %2, changed %3", "добавлено %1, удалено %2, изменено %3"},
    {TText::DiffOld, "old: %1", "старый: %1"},
    {TText::DiffNew, "new: %1", "новый: %1"},
    {TText::DiffDifference, "difference: %1", "разница: %1"},
    {TText::DiffSide, "%1 document; clean %2, with errors %3|%1 documents; clean %2, with errors %3",
     "документов %1; без ошибок %2, с ошибками %3"},
    {TText::DiffCountFor, "%1 for %2", "%1 на сумму %2"},
    {TText::DiffOverflow, "a difference of sums leaves the 64-bit range, so it cannot be given exactly",
     "разность сумм выходит за пределы 64 бит, и точно ее не указать"},
    {TText::SumOverflow, "a sum of amounts leaves the 64-bit range, so it cannot be given exactly",
     "сумма выходит за пределы 64 бит, и точно ее не указать"},
    {TText::FileUnopenable, "%1 cannot be opened for reading", "%1 не открывается для чтения"},
    {TText::FileUnreadable, "%1 cannot be read", "%1 не читается"},
    {TText::FileChangedReading, "%1 changed while it was read", "%1 изменился во время чтения"},
    {TText::InfoFlags, "flags: %1", "флаги: %1"},
    {TText::InfoDiskMenu, "disk menu", "меню дисков"},
    {TText::InfoPluginsMenu, "plugins menu", "меню внешних модулей"},
    {TText::InfoConfigMenu, "configuration menu", "меню параметров внешних модулей"},
    {TText::InfoPrefix, "command prefix", "префикс командной строки"},
    {TText::InfoHotKey, " (hot key %1)", " (горячая клавиша %1)"},
    {TText::InfoNone, "none", "нет"},
    {TText::KeySearchLabel, "Search", "Поиск"},
    {TText::KeyAnsi, "ANSI", "Код1251"},
    {TText::KeyOem, "OEM", "Код866"},
    {TText::KeyLang, "Lang:%1", "Язык:%1"},
    {TText::HelpFrameTitle, "Help - %1", "Помощь - %1"},
    {TText::HelpTopicMissing, "Help topic \"%1\" not found", "Раздел помощи \"%1\" не найден"},
    {TText::HelpTopicOfHost, "\"%1\" is a topic of the host's own help", "\"%1\" - раздел помощи самого хоста"},
    {TText::HelpNoTopic, "no topic", "раздел не задан"},
    {TText::HelpShownMissing, "topic not found", "раздел не найден"},
    {TText::HelpShownOfHost, "a topic of the host's own help", "раздел помощи самого хоста"},
    {TText::OkButton, "Ok", "ОК"},
    // What the module did wrong, in the interface's terms.
    {TText::StartModeNone, "StartPanelMode %1 names no view mode", "StartPanelMode %1 не называет ни одного режима"},
    {TText::ModesAtAddress, "%1 panel modes at an address", "режимов панели: %1, по адресу"},
    {TText::ModesAtNull, "%1 panel modes at null", "режимов панели: %1, по нулевому адресу"},
    {TText::FindDataCount, "GetFindData gave %1 items", "GetFindData дала элементов: %1"},
    {TText::FindDataNoArray, "GetFindData gave %1 items but no array", "GetFindData дала элементов: %1, но без массива"},
    {TText::NoSuchDialog, "%1 with a handle of no open dialog", "%1 с описателем, который не принадлежит открытому диалогу"},
    {TText::KeysNotTaken, "key %1: the console input cannot take key presses here",
     "клавиша %1: ввод консоли здесь не принимает нажатий"},
    {TText::NoSuchScreen, "RestoreScreen with a handle that SaveScreen did not give or that was restored already",
     "RestoreScreen с описателем, которого SaveScreen не давала или который уже восстановлен"},
    {TText::ReadingStopped, "stopped", "чтение остановлено"},
    {TText::ColumnName, "Name", "Имя"},
    {TText::ColumnSize, "Size", "Размер"},
    {TText::ColumnPacked, "Packed", "Сжатый"},
    {TText::ColumnTime, "Time", "Время"},
    {TText::ColumnDescription, "Description", "Описание"},
    {TText::ColumnOwner, "Owner", "Владелец"},
    {TText::ColumnAttr, "Attr", "Атриб"},
    {TText::ColumnLinks, "Links", "Ссылки"},
    {TText::ColumnModified, "Modified", "Изменен"},
    {TText::ColumnCreated, "Created", "Создан"},
    {TText::ColumnAccessed, "Accessed", "Доступ"},
    {TText::ColumnDate, "Date", "Дата"},
    {TText::ManyGivenTwice, "%1 is named more than once; it is read once", "%1 указан больше одного раза; он прочитан один раз"},
    {TText::ManyNoDocumentsFile, "%1 holds no documents file (none whose first line begins with ZVEN3:)", "в папке %1 нет файла документов (ни одного, первая строка которого начинается с ZVEN3:)"},
    {TText::ManyProgress, "files %1 of %2, documents %3", "файлов %1 из %2, документов %3"},
    {TText::ManyNotRead, "%1: not read: %2", "%1: не прочитан: %2"},
    {TText::ManySkipped, "%1: skipped: %2", "%1: пропущен: %2"},
    {TText::ManyRow, "%1: %2, clean %3, with errors %4", "%1: %2, без ошибок %3, с ошибками %4"},
    {TText::ManySums, "sums: clean %1, with errors %2", "суммы: без ошибок %1, с ошибками %2"},
    {TText::ManyWarnings, "%1 warning|%1 warnings", "%1 предупреждение|%1 предупреждения|%1 предупреждений"},
    {TText::ManyFiles, "files: %1 checked, %2 not read, %3 skipped", "файлы: проверено %1, не прочитано %2, пропущено %3"},
    {TText::ManyAllFiles, "all files:", "все файлы:"},
    {TText::HtmlNoData, "no document", "нет документов"},
    {TText::HtmlTotals, "Totals", "Итоги"},
    {TText::HtmlFilesChecked, "Files checked", "Проверено файлов"},
    {TText::HtmlFilesNotRead, "Files not read", "Не прочитано файлов"},
    {TText::HtmlFilesSkipped, "Files skipped", "Пропущено файлов"},
    {TText::HtmlDocuments, "Documents", "Документов"},
    {TText::HtmlClean, "Clean", "Без ошибок"},
    {TText::HtmlWithErrors, "With errors", "С ошибками"},
    {TText::HtmlSumClean, "Sum of clean documents", "Сумма документов без ошибок"},
    {TText::HtmlSumWithErrors, "Sum of documents with errors", "Сумма документов с ошибками"},
    {TText::HtmlNotReadable, "Amounts not readable (in no sum)", "Сумм не прочитано (ни в одном итоге)"},
    {TText::HtmlFiles, "Files", "Файлы"},
    {TText::HtmlFile, "File", "Файл"},
    {TText::HtmlWarnings, "Warnings", "Предупреждений"},
    {TText::HtmlNotRead, "not read: %1", "не прочитан: %1"},
    {TText::HtmlSkipped, "skipped: %1", "пропущен: %1"},
    {TText::HtmlPerDay, "Sums per day", "Суммы по дням"},
    {TText::HtmlPerType, "Sums per document type", "Суммы по типам документов"},
    {TText::HtmlTopPayees, "Ten largest payees", "Десять крупнейших получателей"},
    {TText::HtmlTopPayers, "Ten largest payers", "Десять крупнейших плательщиков"},
    {TText::HtmlBroken, "Documents with errors", "Документы с ошибками"},
    {TText::HtmlNone, "none", "нет"},
    {TText::HtmlLine, "Line", "Строка"},
    {TText::HtmlNumber, "Number", "Номер"},
    {TText::HtmlType, "Type", "Тип"},
    {TText::HtmlAmount, "Amount", "Сумма"},
    {TText::HtmlErrors, "Errors", "Ошибки"},
    {TText::HtmlMoreBroken, "and %1 more document with errors, listed by check|and %1 more documents with errors, listed by check", "и еще %1 документ с ошибками, их называет check|и еще %1 документа с ошибками, их называет check|и еще %1 документов с ошибками, их называет check"},
    {TText::HtmlMoreWarnings, "and %1 more warning|and %1 more warnings", "и еще %1 предупреждение|и еще %1 предупреждения|и еще %1 предупреждений"},
    {TText::HtmlWarningsTitle, "Duplicates and warnings", "Повторы и предупреждения"},
};

// Russian or not: the panel's reader threads say texts while F2 may switch.
std::atomic<bool>& Russian() {
  // False means English, which is therefore the language of every text said before SetHostLanguage
  // is first called. As a static inside the function it is ready whenever it is asked for, even
  // from another static object's initialisation, and there is one flag for the whole process, not
  // one for each thread.
  static std::atomic<bool> on{false};
  // A reference, so that SetHostLanguage stores into the same atomic that Lang loads from.
  return on;
}

// Gives the language as a name and not as a flag, so that FormOf, SayCountAs and outside callers
// all compare with the same "en" and "ru". Each call loads the flag anew: two calls within one
// operation may give different answers when another thread switches the language between them.
const std::string& Lang() {
  // Both names live as long as the program and never change, which is what allows a reference to
  // be returned. The language initialises them once even when several threads come here first at
  // the same time, so readers need no lock.
  static const std::string en = "en", ru = "ru";
  // Relaxed order is enough because the flag announces no other data: both names are complete
  // before this line runs, whichever of them is chosen. The reference is to one of two fixed
  // strings, so a caller that keeps it goes on seeing the language of that moment and has to ask
  // again after a switch.
  return Russian().load(std::memory_order_relaxed) ? ru : en;
}

// Gives the one switch behind SetShowDetails, ShowsDetails and Detail. It is returned by reference
// so that the setter can assign through it, and it has no influence on the texts of the table.
bool& Details() {
  // Off until SetShowDetails turns it on. This is a plain bool, not an atomic like the language
  // flag, so setting it must not coincide with a read on another thread; set it before the threads
  // that say texts are started.
  static bool on = false;
  return on;
}

}  // namespace

// Only the exact text "ru" selects Russian. Anything else, such as "RU", "ru_RU" or an empty
// string, selects English, and no error is reported, so a caller that wants to refuse unknown
// languages must check before the call. Messages already made are separate strings and stay in the
// language they were made in; whatever is on the screen has to be said again after a switch.
void SetHostLanguage(const std::string& lang) { Russian().store(lang == "ru", std::memory_order_relaxed); }
// Gives "en" or "ru" and nothing else, whatever text SetHostLanguage was given. The reference
// stays valid but does not follow a later switch.
const std::string& HostLanguage() { return Lang(); }

namespace {

// The wording of id in the current language, still with its %1 to %4 and its bars. What it returns
// are string literals, so the pointer never expires, and SayCountAs can keep views into the text
// without copying it. The result is never null as long as no row holds a null.
const char* FormOf(TText id) {
  // A linear search: the cost grows with the row's place in the table, which matters little for
  // single messages but adds up in a loop over many items. The language is looked at only once the
  // row is found, and a single row supplies the whole wording, so one call never mixes the two
  // languages.
  for (const TEntry& e : kTexts)
    if (e.Id == id) return Lang() == "ru" ? e.Ru : e.En;
  // An id without a row gives an empty text and no failure. The compiler does not notice a row
  // left out of the table, so a new id must get its row along with it, or its message comes out
  // blank. Returning "" and not null also keeps the conversion to string_view in the callers
  // valid.
  return "";
}

// The text form with %1 to %4 replaced by the arguments.
std::string Filled(std::string_view form, const std::string& a1, const std::string& a2, const std::string& a3,
                   const std::string& a4) {
  // The result is built apart from form and the arguments, so none of them is changed, and form
  // may be a view into a literal or into one piece of a counted text.
  std::string r;
  for (size_t i = 0; i < form.size(); ++i) {
    // The length is tested before the next byte is read, so a % at the very end is copied as an
    // ordinary character, and so is one followed by anything but 1 to 4, as in "50% of". There is
    // no way to write a literal "%1", and "%10" means the first argument followed by a 0. Going
    // byte by byte does not harm the Cyrillic texts: in UTF-8 the bytes of a longer character are
    // all 128 or more and cannot equal %.
    if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '4') {
      // Moves on to the digit here, and the loop's own step then passes it. Without this extra
      // step the digit would be copied after the argument: "%1: no such file" would become
      // "a.txt1: no such file" for a.txt.
      const char k = form[++i];
      // The test above lets only 1 to 4 through, so the last choice means 4. The same argument may
      // be used several times, as %1 is in SetSwitchWordIsOn, and an argument the form does not
      // name is silently dropped. Arguments go in byte for byte, neither converted nor escaped:
      // they must be UTF-8 already if the message is to be UTF-8.
      r += k == '1' ? a1 : k == '2' ? a2 : k == '3' ? a3 : a4;
      // Skips the plain copy below, which would otherwise add the digit that i now stands on.
      continue;
    }
    // Everything that is not a placeholder passes unchanged, line breaks included, which the
    // longer usage texts rely on. A bar is passed as well, since dividing the forms is not this
    // function's work.
    r += form[i];
  }
  return r;
}

}  // namespace

// The ordinary way to a message: the wording of id in the language of this moment, with the
// arguments filled in. It does not look for bars, so a counted text said this way shows all its
// forms at once: DocumentsCount with "3" would give "3 document|3 documents". Such texts belong to
// SayCount. The result is the caller's own string and is not affected by a later change of
// language.
std::string Say(TText id, const std::string& a1, const std::string& a2, const std::string& a3,
                const std::string& a4) {
  // The pointer from FormOf turns into a view here, which reads it up to its terminating zero; an
  // id without a row therefore ends as an empty message, whatever the arguments are.
  return Filled(FormOf(id), a1, a2, a3, a4);
}

// For texts whose wording depends on a number. The number itself becomes %1, so the further
// arguments begin at %2. With DocumentsCount in Russian, 21 gives "21 документ", 3 gives "3
// документа" and 11 gives "11 документов"; in English, 1 gives "1 document", and 0 gives "0
// documents".
std::string SayCount(TText id, int64_t n, const std::string& a2, const std::string& a3) {
  // Here the number is written as bare decimal digits, with a minus when negative and without
  // separators between thousands. A caller that wants it written another way calls SayCountAs
  // itself.
  return SayCountAs(id, n, std::to_string(n), a2, a3);
}

// Chooses the form by n but prints shown in place of %1, so that a number can be displayed in
// another notation and still agree with its noun. Nothing compares the two: the caller must see to
// it that shown stands for the same number as n, or the words and the figure disagree. A text
// without bars works too and is simply its own single form.
std::string SayCountAs(TText id, int64_t n, const std::string& shown, const std::string& a2, const std::string& a3) {
  // The forms are views into the table's literal, so splitting copies no text, and they remain
  // valid after FormOf has returned.
  std::vector<std::string_view> forms;
  // The split is made on the wording before any argument is put in. A bar inside an argument, a
  // file name for example, therefore cannot be taken for a division between forms.
  const std::string_view all = FormOf(id);
  // The loop has no condition of its own because the last form has no bar after it: it is stored
  // first and only then does the loop end. At least one form is always stored, even from an empty
  // text, and the index taken below depends on that.
  for (size_t from = 0;;) {
    // In "%1 document|%1 documents" the first search finds the bar at position 11, which gives the
    // form from 0 to 10; the next search starts at 12, finds none, and the rest of the text is the
    // second form.
    const size_t bar = all.find('|', from);
    // The two cases are told apart because bar - from is a length only when a bar was found;
    // without one the view runs to the end of the text. An empty piece, as between two bars side
    // by side, is stored as an empty form and still takes up a number.
    forms.push_back(all.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) break;
    // Steps over the bar itself. After a bar at the very end this equals the length of the text,
    // which find and substr both accept, so the result is one more, empty form and no exception.
    from = bar + 1;
  }
  // The size of n without its sign, so that -1 takes the form of 1 and -3 that of 3. The
  // subtraction is made in unsigned arithmetic because the lowest int64_t has no positive
  // counterpart and negating it directly would overflow; this way it gives 9223372036854775808.
  // For -5 the cast gives 2^64 - 5, and 0 minus that wraps round to 5.
  const uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  // The place of the form in the text, counted from 0: the order in which the table writes the
  // forms between the bars is what gives these numbers their meaning.
  size_t form;
  // Russian looks at the last digit but treats 11 to 14 apart. 1, 21 and 101 take form 0; 2 to 4,
  // 22 and 104 take form 1; 0, 5, 10, 11, 12, 14, 25 and 111 take form 2. For 112 the last digit
  // is 2, but 112 % 100 is 12, so it takes form 2 and not form 1. In English only 1 takes form 0,
  // and 0 takes the plural with all the rest.
  if (Lang() == "ru")
    form = m % 10 == 1 && m % 100 != 11 ? 0 : m % 10 >= 2 && m % 10 <= 4 && (m % 100 < 12 || m % 100 > 14) ? 1 : 2;
  else
    form = m == 1 ? 0 : 1;
  // The index is held to the last form there is, so a text with fewer forms than its language can
  // ask for still works: the Russian DiffSide has one form, and an index of 2 becomes 0. Since
  // forms is never empty, size() - 1 cannot wrap round. The fourth argument is fixed as empty, so
  // a %4 in a counted text would vanish; counted texts have %1 to %3 only.
  return Filled(forms[std::min(form, forms.size() - 1)], shown, a2, a3, std::string());
}

// Joins words into a list of choices for a message, with commas between them and the language's
// word for "or" before the last: a, b and c give "a, b or c", two words give "a or b", one word
// stands alone, and no words give an empty string. The words themselves are put in as given and
// are not translated; only the joining word depends on the language.
std::string Alternatives(const std::vector<std::string>& words) {
  std::string r;
  // What is added before a word depends on its place, and the first place is tested before the
  // last, so that a single word, which is both, gets no "or" in front of it. The text of Or
  // carries its own blanks on both sides, " or " or " или ", so none are added here; removing them
  // from the table would run the words together.
  for (size_t k = 0; k < words.size(); ++k)
    r += (k == 0 ? "" : k + 1 == words.size() ? Say(TText::Or) : std::string(", ")) + words[k];
  return r;
}

// Takes effect for calls of Detail made afterwards. Strings that were already put together keep
// the detail they got, or the lack of it.
void SetShowDetails(bool on) { Details() = on; }

// For callers that have to do more than append a remark, for instance to skip the work of
// collecting a detail that would not be shown. Detail reads the same switch, so the two agree as
// long as it is not changed in between.
bool ShowsDetails() { return Details(); }

// A remark to be appended to a message: "error 5" becomes " (error 5)" when details are on and an
// empty string when they are off. The leading blank belongs to the result, so a caller can append
// it without asking whether details are shown and without leaving a stray blank when they are not.
// An empty what still gives " ()" when details are on. The caller builds what in either case, even
// if it is then dropped.
std::string Detail(const std::string& what) { return Details() ? " (" + what + ")" : std::string(); }

}  // namespace host
