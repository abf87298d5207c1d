/*
 * Holds the added messages in Spanish, English and Portuguese, each text picked by an ExtraMsg
 * value, and fills their %1..%9 placeholders with given texts. GetExtraMsgIn chooses the block by
 * language offset and the entry by the enum value, then fill substitutes the arguments in one
 * pass. GetExtraMsg takes the offset from the LENGUAJE field handed to useMessageLanguage, read
 * again at each call. systemReasonIn turns an errno value into one of the reason texts.
 * fileReasonIn does the same for a basekit::FileError, using the errno only for a System fault,
 * and fileFailure puts the file's path before that reason.
 */
#include "core/MessagesExtra.h"

#include "core/Messages.h"

#include <basekit/plainfile.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// The number of entries in each block, taken from the enum's Count value, so ExtraMsg value k
// selects entry k of every block and Count itself lies past the end.
constexpr std::size_t kCount = static_cast<std::size_t>(ExtraMsg::Count);
using Block = std::array<const char*, kCount>;

// In ExtraMsg order.
const Block kEs = {
    "No se pudo grabar %1: %2",
    "No se pudo leer %1: %2",
    "No se pudo apartar el archivo ilegible %1: %2",
    "El archivo ilegible %1 se guardó como %2",
    "%1: %2 bytes después de los registros leídos; el archivo se apartará antes de la próxima "
    "grabación",
    "%1 tiene un formato desconocido (versión %2); no se cargó ningún registro",
    "%1 no tiene ningún registro completo; no se cargó nada",
    "%1 tiene un formato desconocido; no se cargó ningún usuario",
    "La fila %1 de la base de tarjetas (\"%2\") no es válida; %3 quedó como estaba",
    "La empresa %1 tiene un texto demasiado largo para su campo; %2 quedó como estaba",
    "Configuración de línea no válida: %1",
    "%1: no es un puerto serie",
    "%1: el dispositivo no acepta la configuración %2: %3",
    "No se pudo iniciar %1: %2",
    "%1 terminó de forma anormal: %2",
    "%1 terminó con el código de error %2",
    "La impresora no pudo iniciar el documento (%1)",
    "La impresora no pudo iniciar la página %1",
    "La impresora falló al imprimir el documento",
    "es un enlace simbólico; los archivos de datos deben ser archivos comunes",
    "%1 es más grande de lo que tal archivo puede ser; quedó como estaba",
    "permiso denegado",
    "no existe el archivo o la carpeta",
    "no queda espacio en el disco",
    "se superó la cuota de disco",
    "el sistema de archivos es de sólo lectura",
    "es una carpeta",
    "una parte de la ruta no es una carpeta",
    "el archivo es demasiado grande",
    "error de entrada/salida",
    "el dispositivo o recurso está ocupado",
    "no es un archivo común; los archivos de datos deben ser archivos comunes",
    "tiene un segundo nombre (un enlace duro); los archivos de datos deben tener un solo nombre",
    "Todos (*)",
    "%1 es el único administrador; debe quedar al menos un usuario administrador",
    "No hay pantalla para pedir el usuario y la contraseña; sin pantalla sólo puede iniciarse "
    "la corrida automática",
    "No se puede conectar con la pantalla %1; sin DISPLAY ni WAYLAND_DISPLAY el programa "
    "funciona sin pantalla, donde sólo puede iniciarse la corrida automática",
    "otro archivo ocupó su nombre mientras se leía; se deja para la próxima vez",
    "error del sistema %1",
    "No se pudo abrir el registro diario %1: %2",
    "No se pudo escribir en el registro diario %1: %2",
    "argumento no válido",
    "No hay ningún programa de correo configurado: instale xdg-utils y configure un programa de "
    "correo en el escritorio",
    "terminó por una señal",
    "ERROR AL INICIALIZAR: ",
    "Hoy no hay corrida automática: el carácter %2 de AUTODIAS (\"%1\", el domingo primero) "
    "no es 1",
    "Se deshizo lo grabado: los archivos quedaron como estaban y las registraciones siguen en "
    "el reloj",
    "No se pudo deshacer lo grabado en %1: %2",
    "No se pudo leer el registro de descarga pendiente %1: %2; el reloj no se leyó y conserva "
    "sus registraciones",
    "no es un registro de descarga pendiente completo",
    "Se deshizo lo grabado en %1 por una descarga anterior que no llegó a borrar el reloj",
    "%1 no se recortó: ya fue enviado al servidor y puede recibir esas registraciones dos veces",
    "%1 no se recortó: es más corto que antes de la descarga anterior",
    "%1 no se recortó: se escribió en él después de la descarga anterior",
    "%1 no se recortó: ya no es el archivo de la descarga anterior",
    "Uso: velta-init [CARPETA] USUARIO\n"
    "Prepara CARPETA (/var/lib/velta si no se indica; creándola si no existe) para que una "
    "estación arranque en ella: "
    "VELTA.DAT con el usuario administrador USUARIO y VELTA.INI con los valores iniciales. La "
    "clave, un número, se escribe dos veces en la terminal o se lee como una línea de la "
    "entrada estándar.\n"
    "Estado de salida: 0 la carpeta quedó lista; 1 se negó (el motivo en la salida de errores); "
    "2 llamada incorrecta.",
    "El usuario \"%1\" no cabe en el archivo de usuarios: a lo sumo 20 caracteres de "
    "Windows-1252",
    "Error: La clave debe ser un número entero de -2147483648 a 2147483647",
    "Clave de %1: ",
    "Repita la clave: ",
    "%1 ya existe: la carpeta ya tiene un archivo de usuarios; no se cambió nada",
    "%1 es un enlace simbólico; indique la carpeta misma",
    "%1 no es una carpeta",
    "%1: %2; no se cambió nada",
    "No se pudo preparar %1: %2",
    "%1 está lista: VELTA.DAT con el administrador %2, VELTA.INI con los valores iniciales",
    "No se pudo usar el complemento conversor %1: %2",
    "no se encontró el archivo",
    "el archivo no es una biblioteca que este sistema pueda cargar, o le falta otra de la que "
    "depende",
    "la biblioteca no tiene la función QCvt",
    "no se encontró la dirección del servidor",
    "no se encontró la dirección del proxy",
    "no se pudo conectar con el servidor",
    "el servidor no respondió a tiempo",
    "se cortó la conexión con el servidor",
    "no se pudo leer el archivo a enviar",
    "el nombre del servidor no es válido",
    "el proxy indicado no es válido",
    "el servidor no aceptó el usuario o la contraseña",
    "el servidor rechazó la orden",
    "el servidor respondió de forma inesperada",
    "no se pudo abrir la conexión de datos con el servidor",
    "no hay memoria suficiente",
    "error de la transferencia FTP (código %1)",
    "No se puede usar la pantalla %1: la plataforma %2 de Qt no está instalada o no se puede "
    "cargar; sin pantalla sólo puede iniciarse la corrida automática",
    "Se conserva lo que se había leído de %1 antes",
    "%1 tiene un formato desconocido; no se cargó ninguna empresa",
    "Se espera el próximo día de corrida automática",
    "Uso: velta [--help]\n"
    "Velta 2000 toma como carpeta de datos la carpeta en que se inicia. Con AUTO=1 y el "
    "carácter de hoy de AUTODIAS en 1 hace la corrida automática; si no, pide usuario y clave.\n"
    "Estado de salida: 0 terminó bien (o se canceló el ingreso); 1 no pudo iniciar (otra copia "
    "abierta, un archivo ilegible, la pantalla no responde, se necesita el ingreso y no hay "
    "pantalla, clave errónea); 3 hoy no es día de corrida automática (AUTODIAS) para una "
    "estación de una sola pasada.",
    "El usuario \"%1\" tiene caracteres de control que la pantalla de ingreso no puede escribir",
    "Las líneas de esta pasada no quedaron en el registro diario %1; el dueño de la carpeta de "
    "datos y del registro debe ser la cuenta de la estación",
};

// English texts at the same positions as kEs, chosen for offset 1000. Each keeps the same
// placeholder numbers as its Spanish entry, so one argument list serves every language.
const Block kEn = {
    "Could not save %1: %2",
    "Could not read %1: %2",
    "Could not keep the unreadable file %1 aside: %2",
    "The unreadable file %1 was kept as %2",
    "%1: %2 bytes past the records loaded; the file is kept aside before the next save",
    "%1 is of an unknown form (version %2); nothing loaded",
    "%1 holds no whole record; nothing loaded",
    "%1 is of an unknown form; no user loaded",
    "Card row %1 (\"%2\") is not valid; %3 was left as it was",
    "Company %1 has a text too long for its field; %2 was left as it was",
    "Line settings not valid: %1",
    "%1: not a serial port",
    "%1: the device does not take the settings %2: %3",
    "%1 could not be started: %2",
    "%1 ended abnormally: %2",
    "%1 ended with error code %2",
    "The printer could not start the document (%1)",
    "The printer could not start page %1",
    "The printer failed while printing the document",
    "is a symbolic link; data files must be plain files",
    "%1 is larger than such a file may be; it was left as it was",
    "permission denied",
    "no such file or folder",
    "no space left on the disk",
    "disk quota exceeded",
    "read-only file system",
    "is a folder",
    "a part of the path is not a folder",
    "file too large",
    "input/output error",
    "device or resource busy",
    "is not a plain file; data files must be plain files",
    "has a second name (a hard link); data files must have one name only",
    "All files (*)",
    "%1 is the only administrator; at least one administrator user must remain",
    "There is no display to ask for the user and password; without a display only the "
    "automatic run can start",
    "Could not connect to the display %1; with no DISPLAY and no WAYLAND_DISPLAY the program "
    "starts without a display, and only the automatic run can start",
    "another file took its name while it was read; left for the next time",
    "system error %1",
    "Could not open the daily log %1: %2",
    "Could not write to the daily log %1: %2",
    "invalid argument",
    "No mail program is set up: install xdg-utils and set up a mail program on the desktop",
    "ended by a signal",
    "ERROR WHILE STARTING: ",
    "No automatic run today: character %2 of AUTODIAS (\"%1\", Sunday first) is not 1",
    "What was written was undone: the files are as they were and the punches stay on the clock",
    "Could not undo what was written to %1: %2",
    "Could not read the pending download record %1: %2; the clock was not read and keeps its "
    "punches",
    "it is no complete pending download record",
    "What an earlier download that did not get to clear the clock wrote to %1 was undone",
    "%1 was not cut back: it was already sent to the server, which may get those punches twice",
    "%1 was not cut back: it is shorter than before the earlier download",
    "%1 was not cut back: it was written to after the earlier download",
    "%1 was not cut back: it is no longer the file of the earlier download",
    "Usage: velta-init [FOLDER] USER\n"
    "Makes FOLDER (/var/lib/velta when not given; created when missing) a folder a station can "
    "start in: VELTA.DAT with the "
    "administrator USER and VELTA.INI with the start-up values. The password, a number, is "
    "typed twice on a terminal or read as one line from standard input.\n"
    "Exit status: 0 the folder is ready; 1 refused (the reason on standard error); 2 a wrong "
    "call.",
    "The user \"%1\" does not fit the user file: at most 20 Windows-1252 characters",
    "Error: The password must be a whole number from -2147483648 to 2147483647",
    "Password of %1: ",
    "Type the password again: ",
    "%1 exists: the folder already holds a user file; nothing was changed",
    "%1 is a symbolic link; name the folder itself",
    "%1 is not a folder",
    "%1: %2; nothing was changed",
    "Could not prepare %1: %2",
    "%1 is ready: VELTA.DAT with the administrator %2, VELTA.INI with the start-up values",
    "Could not use the converter add-in %1: %2",
    "the file was not found",
    "the file is no library this system can load, or a library it needs is missing",
    "the library has no QCvt function",
    "the server's address was not found",
    "the proxy's address was not found",
    "could not connect to the server",
    "the server did not answer in time",
    "the connection to the server was cut",
    "the file to send could not be read",
    "the server name is not valid",
    "the proxy given is not valid",
    "the server did not accept the user or the password",
    "the server refused the command",
    "the server gave an unexpected answer",
    "the data connection to the server could not be opened",
    "not enough memory",
    "FTP transfer error (code %1)",
    "The display %1 cannot be used: Qt's %2 platform is not installed or cannot be loaded; "
    "without a display only the automatic run can start",
    "What was read from %1 before is kept",
    "%1 is of an unknown form; no company loaded",
    "Waiting for the next automatic run day",
    "Usage: velta [--help]\n"
    "Velta 2000 takes the folder it is started in as its data folder. With AUTO=1 and today's "
    "AUTODIAS character 1 it makes the automatic run; otherwise it asks for user and password.\n"
    "Exit status: 0 ended well (or the log-in was cancelled); 1 could not start (another copy "
    "open, a file that cannot be read, a display that cannot be reached, a log-in needed "
    "without a display, a wrong password); 3 today is no automatic run day (AUTODIAS) for a "
    "station that makes one pass.",
    "The user \"%1\" holds control characters the log-in window cannot type",
    "The lines of this pass did not reach the daily log %1; the data folder and the log must "
    "belong to the station's account",
};

// Portuguese texts at the same positions as kEs, chosen for offset 2000, with the same placeholder
// numbers as the other two blocks.
const Block kPt = {
    "Não foi possível gravar %1: %2",
    "Não foi possível ler %1: %2",
    "Não foi possível separar o arquivo ilegível %1: %2",
    "O arquivo ilegível %1 foi guardado como %2",
    "%1: %2 bytes após os registros lidos; o arquivo será separado antes da próxima gravação",
    "%1 tem um formato desconhecido (versão %2); nada foi carregado",
    "%1 não tem nenhum registro completo; nada foi carregado",
    "%1 tem um formato desconhecido; nenhum usuário foi carregado",
    "A linha %1 da base de cartões (\"%2\") não é válida; %3 ficou como estava",
    "A empresa %1 tem um texto longo demais para o seu campo; %2 ficou como estava",
    "Configuração de linha inválida: %1",
    "%1: não é uma porta serial",
    "%1: o dispositivo não aceita a configuração %2: %3",
    "Não foi possível iniciar %1: %2",
    "%1 terminou de forma anormal: %2",
    "%1 terminou com o código de erro %2",
    "A impressora não pôde iniciar o documento (%1)",
    "A impressora não pôde iniciar a página %1",
    "A impressora falhou ao imprimir o documento",
    "é um link simbólico; os arquivos de dados devem ser arquivos comuns",
    "%1 é maior do que tal arquivo pode ser; ficou como estava",
    "permissão negada",
    "arquivo ou pasta inexistente",
    "não há espaço livre no disco",
    "cota de disco excedida",
    "sistema de arquivos somente leitura",
    "é uma pasta",
    "uma parte do caminho não é uma pasta",
    "arquivo grande demais",
    "erro de entrada/saída",
    "dispositivo ou recurso ocupado",
    "não é um arquivo comum; os arquivos de dados devem ser arquivos comuns",
    "tem um segundo nome (um link físico); os arquivos de dados devem ter um só nome",
    "Todos os arquivos (*)",
    "%1 é o único administrador; deve restar pelo menos um usuário administrador",
    "Não há tela para pedir o usuário e a senha; sem tela só pode ser iniciada a execução "
    "automática",
    "Não foi possível conectar à tela %1; sem DISPLAY nem WAYLAND_DISPLAY o programa "
    "funciona sem tela, onde só pode ser iniciada a execução automática",
    "outro arquivo tomou o seu nome enquanto era lido; fica para a próxima vez",
    "erro do sistema %1",
    "Não foi possível abrir o registro diário %1: %2",
    "Não foi possível escrever no registro diário %1: %2",
    "argumento inválido",
    "Não há nenhum programa de e-mail configurado: instale o xdg-utils e configure um programa "
    "de e-mail na área de trabalho",
    "terminou por um sinal",
    "ERRO AO INICIALIZAR: ",
    "Hoje não há execução automática: o caractere %2 de AUTODIAS (\"%1\", o domingo primeiro) "
    "não é 1",
    "O gravado foi desfeito: os arquivos ficaram como estavam e as marcações continuam no "
    "relógio",
    "Não foi possível desfazer o gravado em %1: %2",
    "Não foi possível ler o registro de descarga pendente %1: %2; o relógio não foi lido e "
    "conserva suas marcações",
    "não é um registro de descarga pendente completo",
    "Foi desfeito o gravado em %1 por uma descarga anterior que não chegou a apagar o relógio",
    "%1 não foi cortado: já foi enviado ao servidor, que pode receber essas marcações duas vezes",
    "%1 não foi cortado: é mais curto que antes da descarga anterior",
    "%1 não foi cortado: foi escrito depois da descarga anterior",
    "%1 não foi cortado: já não é o arquivo da descarga anterior",
    "Uso: velta-init [PASTA] USUÁRIO\n"
    "Prepara PASTA (/var/lib/velta quando não indicada; criando-a quando não existe) para que uma "
    "estação inicie nela: VELTA.DAT "
    "com o usuário administrador USUÁRIO e VELTA.INI com os valores iniciais. A senha, um "
    "número, é digitada duas vezes no terminal ou lida como uma linha da entrada padrão.\n"
    "Estado de saída: 0 a pasta ficou pronta; 1 recusado (o motivo na saída de erros); 2 "
    "chamada errada.",
    "O usuário \"%1\" não cabe no arquivo de usuários: no máximo 20 caracteres de "
    "Windows-1252",
    "Erro: A senha deve ser um número inteiro de -2147483648 a 2147483647",
    "Senha de %1: ",
    "Repita a senha: ",
    "%1 já existe: a pasta já tem um arquivo de usuários; nada foi alterado",
    "%1 é um link simbólico; indique a própria pasta",
    "%1 não é uma pasta",
    "%1: %2; nada foi alterado",
    "Não foi possível preparar %1: %2",
    "%1 está pronta: VELTA.DAT com o administrador %2, VELTA.INI com os valores iniciais",
    "Não foi possível usar o complemento conversor %1: %2",
    "o arquivo não foi encontrado",
    "o arquivo não é uma biblioteca que este sistema possa carregar, ou falta outra da qual "
    "depende",
    "a biblioteca não tem a função QCvt",
    "o endereço do servidor não foi encontrado",
    "o endereço do proxy não foi encontrado",
    "não foi possível conectar ao servidor",
    "o servidor não respondeu a tempo",
    "a conexão com o servidor foi cortada",
    "não foi possível ler o arquivo a enviar",
    "o nome do servidor não é válido",
    "o proxy indicado não é válido",
    "o servidor não aceitou o usuário ou a senha",
    "o servidor recusou o comando",
    "o servidor respondeu de forma inesperada",
    "não foi possível abrir a conexão de dados com o servidor",
    "memória insuficiente",
    "erro da transferência FTP (código %1)",
    "Não é possível usar a tela %1: a plataforma %2 do Qt não está instalada ou não pode ser "
    "carregada; sem tela só pode ser iniciada a execução automática",
    "O que foi lido de %1 antes é mantido",
    "%1 tem um formato desconhecido; nenhuma empresa foi carregada",
    "Aguardando o próximo dia de execução automática",
    "Uso: velta [--help]\n"
    "O Velta 2000 toma como pasta de dados a pasta em que é iniciado. Com AUTO=1 e o caractere "
    "de hoje de AUTODIAS em 1 faz a execução automática; senão, pede usuário e senha.\n"
    "Estado de saída: 0 terminou bem (ou o acesso foi cancelado); 1 não pôde iniciar (outra "
    "cópia aberta, um arquivo ilegível, uma tela que não responde, acesso necessário sem tela, "
    "senha errada); 3 hoje não é dia de execução automática (AUTODIAS) para uma estação de "
    "uma só passada.",
    "O usuário \"%1\" tem caracteres de controle que a tela de acesso não pode digitar",
    "As linhas desta passada não ficaram no registro diário %1; a pasta de dados e o registro "
    "devem pertencer à conta da estação",
};

// One pass, so a part that itself holds "%2" is not replaced again.
std::string fill(const char* pattern, std::initializer_list<std::string> args) {
  // Example: "%1: %2" with {"VELTA.DAT", "x"} gives "VELTA.DAT: x". A pattern with no placeholder
  // comes back unchanged.
  std::string out;
  // Walks the pattern one character at a time up to its terminating null. p[1] is read only when
  // *p is not the null, so it never runs past the end.
  for (const char* p = pattern; *p; ++p) {
    // Only a single digit 1 to 9 after % is a placeholder. "%10" becomes argument one followed by
    // '0', while "%%", "%0" and a % at the very end are copied as they are, since p[1] is then not
    // a digit in range.
    if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
      // The digit picks the argument by position, not by order of appearance. The texts may
      // therefore use them in any order, as the AUTODIAS message does with %2 before %1.
      const auto k = static_cast<std::size_t>(p[1] - '1');
      // A placeholder past the arguments given, such as %3 with two arguments, stays in the text.
      // The % is copied below and the digit on the next step.
      if (k < args.size()) {
        // The argument goes into the output whole and is never scanned again. This is what keeps
        // an argument holding "%2" from being replaced.
        out += *(args.begin() + k);
        // Skips the digit; together with the loop's own ++p, the scan resumes just after the
        // placeholder.
        ++p;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The language the messages were given; Spanish without one.
int language() {
  // Read through the pointer at each call, so the settings' current LENGUAJE applies. With no
  // settings given, the offset is 0 and the texts are Spanish.
  const int16_t* given = messageLanguage();
  return given ? *given : 0;
}

}  // namespace

// Same text as GetExtraMsg, but with the language offset given by the caller; args fill %1, %2 and
// so on in order.
std::string GetExtraMsgIn(ExtraMsg id, int lenguaje, std::initializer_list<std::string> args) {
  const auto k = static_cast<std::size_t>(id);
  // An id at or past Count, such as Count itself or a value cast from a larger number, gives an
  // empty string instead of indexing past the blocks.
  if (k >= kCount) return {};
  // 1000 picks English and 2000 Portuguese. Any other offset falls back to Spanish, including 0
  // and values GetMsgIn would turn into "", so an unknown offset still gives a text.
  const Block& block = lenguaje == 1000 ? kEn : lenguaje == 2000 ? kPt : kEs;
  // Every text goes through fill, even with no arguments. A % and digit with no matching argument
  // stay in the result as written.
  return fill(block[k], args);
}

std::string GetExtraMsg(ExtraMsg id, std::initializer_list<std::string> args) {
  // Uses the language of the given settings, or Spanish when there are none.
  return GetExtraMsgIn(id, language(), args);
}

// Maps an errno value to a short reason text in the given language. Values not listed below fall
// to a generic text that names the error.
std::string systemReasonIn(int err, int lenguaje) {
  // Binds the language once, so each case below names only the message and, where needed, its
  // arguments.
  const auto text = [lenguaje](ExtraMsg id, std::initializer_list<std::string> args = {}) {
    return GetExtraMsgIn(id, lenguaje, args);
  };
  switch (err) {
    // ELOOP gets the same text as a SymbolicLink fault in fileReasonIn.
    case ELOOP:
      return text(ExtraMsg::NotPlainFile);
    case EACCES:
    // Both kinds of refusal, EACCES and EPERM, share one reason text.
    case EPERM:
      return text(ExtraMsg::ReasonAccess);
    // ENOENT covers a missing file as well as a missing folder on the way to it.
    case ENOENT:
      return text(ExtraMsg::ReasonMissing);
    case ENOSPC:
      return text(ExtraMsg::ReasonDiskFull);
    case EDQUOT:
      return text(ExtraMsg::ReasonQuota);
    case EROFS:
      return text(ExtraMsg::ReasonReadOnly);
    case EISDIR:
      return text(ExtraMsg::ReasonIsFolder);
    // ENOTDIR is a part of the path that exists but is not a folder, unlike EISDIR just above,
    // where the path itself is a folder.
    case ENOTDIR:
      return text(ExtraMsg::ReasonNotFolder);
    case EFBIG:
      return text(ExtraMsg::ReasonFileTooBig);
    case EIO:
      return text(ExtraMsg::ReasonIo);
    case EBUSY:
      return text(ExtraMsg::ReasonBusy);
    // EINVAL has its own text instead of falling to the generic one below.
    case EINVAL:
      return text(ExtraMsg::ReasonInvalid);
    case ENXIO:  // a FIFO nobody reads, a device that is not there
      return text(ExtraMsg::ReasonNotPlain);
    default: {
      // strerrorname_np gives the symbolic name of the value, for example "EAGAIN", or null for a
      // value it does not know. In that case the decimal number itself fills %1.
      const char* name = ::strerrorname_np(err);
      // The name, or the number, is the only argument of the system-error text, so every unlisted
      // errno still gives a readable reason.
      return text(ExtraMsg::ReasonSystem, {name ? name : std::to_string(err)});
    }
  }
}

// Same mapping, in the language of the given settings at the time of the call.
std::string systemReason(int err) { return systemReasonIn(err, language()); }

// Faults basekit names itself get their own texts regardless of err. Only the System kind uses the
// errno mapping.
std::string fileReasonIn(const basekit::FileError& error, int lenguaje) {
  using basekit::FileFault;
  switch (error.kind) {
    case FileFault::System:
      // A System fault leaves the switch, so its err is mapped by systemReasonIn below.
      break;
    case FileFault::SymbolicLink:
      // A symbolic link shares its text with ELOOP in systemReasonIn, so both ways of finding a
      // link read the same.
      return GetExtraMsgIn(ExtraMsg::NotPlainFile, lenguaje);
    case FileFault::SecondName:
      return GetExtraMsgIn(ExtraMsg::ReasonSecondName, lenguaje);
    case FileFault::NotPlainFile:
      return GetExtraMsgIn(ExtraMsg::ReasonNotPlain, lenguaje);
    case FileFault::TooLarge:
      // A file too large for its kind gets the same text as EFBIG in systemReasonIn.
      return GetExtraMsgIn(ExtraMsg::ReasonFileTooBig, lenguaje);
    case FileFault::ReplacedWhileRead:
      return GetExtraMsgIn(ExtraMsg::ReasonReplacedWhileRead, lenguaje);
  }
  // Reached for a System fault and for any kind not listed in the switch. Here the errno in
  // error.err decides the text.
  return systemReasonIn(error.err, lenguaje);
}

// Same reason text, in the language of the given settings.
std::string fileReason(const basekit::FileError& error) { return fileReasonIn(error, language()); }

std::string fileFailure(const basekit::FileError& error) {
  // The path is copied as given and the reason follows in the current language, so a fault on
  // "/x/VELTA.DAT" reads "/x/VELTA.DAT: " and then its reason.
  return error.path + ": " + fileReason(error);
}
