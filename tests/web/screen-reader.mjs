// A screen reader for the web page's tests: Orca on a desktop session of its own (a virtual
// screen, a session bus, the accessibility bus, a HOME and XDG_RUNTIME_DIR made for it), with
// speech-dispatcher giving what Orca says to a module that only writes it down, one message a
// line. Orca runs in a process namespace of its own: it refuses to start beside another Orca
// of the same user, and would find the ones of other sessions on this machine otherwise.
// Keys are typed at the X server (through the accessibility bus), so that Orca hears them as
// a person's. Without the programs `kScreenReaderMissing` names what to install.
import { execFile, spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { executable, onPath } from './programs.mjs';
import { startXvfb } from './webkit-driver.mjs';

const kBusLauncher = ['/usr/libexec/at-spi-bus-launcher', '/usr/lib/at-spi2-core/at-spi-bus-launcher']
  .find(executable) ?? null;
const kSpeechModule = ['/usr/lib/speech-dispatcher-modules/sd_generic',
  '/usr/lib/x86_64-linux-gnu/speech-dispatcher-modules/sd_generic'].find(executable) ?? null;
// Orca's own Python, which has the accessibility bindings (GObject's Atspi).
const kPython = '/usr/bin/python3';

export const kScreenReaderMissing = [
  onPath('orca') === null && 'orca',
  onPath('Xvfb') === null && 'xvfb',
  onPath('dbus-daemon') === null && 'dbus',
  kBusLauncher === null && 'at-spi2-core',
  (onPath('speech-dispatcher') === null || kSpeechModule === null) && 'speech-dispatcher',
  onPath('unshare') === null && 'util-linux (unshare)',
].filter(Boolean).join(', ') || false;

// The X keysym names of the characters that are not their own.
const kKeysyms = { ':': 'colon', '/': 'slash', '.': 'period', '-': 'minus', ' ': 'space' };

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// speech-dispatcher's configuration for the session: one output module, which appends each
// message it is given to `log`, one a line, in every language.
function speechConfig(config, log) {
  const dir = join(config, 'speech-dispatcher');
  mkdirSync(join(dir, 'modules'), { recursive: true });
  writeFileSync(join(dir, 'speechd.conf'), [
    'AddModule "written" "sd_generic" "written.conf"',
    'DefaultModule written',
    'LanguageDefaultModule "en" "written"',
    'LanguageDefaultModule "ru" "written"',
    // Nothing is played: the module writes, and ALSA's null device takes the sound it opens.
    'AudioOutputMethod "alsa"',
    'AudioALSADevice "null"',
    // The text as Orca gives it: punctuation not read out as words.
    'SymbolsPreproc "none"',
    '',
  ].join('\n'));
  // $DATA comes with its quotes escaped for the shell's single quotes; a message is kept whole
  // (not cut at its punctuation: the one delimiter is a character no text holds), one a line.
  writeFileSync(join(dir, 'modules', 'written.conf'), [
    `GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' | tr '\\\\n' ' ' | sed 's/ *$//' >> ${log}; echo >> ${log}"`,
    'GenericMaxChunkLength 100000',
    'GenericDelimiters "\u0001"',
    'GenericLanguage "en" "en" "utf-8"',
    'GenericLanguage "ru" "ru" "utf-8"',
    'AddVoice "en" "MALE1" "en"',
    'AddVoice "ru" "MALE1" "ru"',
    '',
  ].join('\n'));
}

// A process in a group of its own, so that stop() ends what it started too.
function started(command, args, options) {
  const child = spawn(command, args, { detached: true, stdio: 'ignore', ...options });
  child.once('error', () => {});
  return child;
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) {
      resolve();
      return;
    }
    const timer = setTimeout(() => {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // gone
      }
    }, 3000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      resolve();
    }
  });
}

// The session: { env (for a browser in it), said() (the messages so far, in order),
// until(holds, from), keys(names), type(text), click(x, y), close() }.
export async function startScreenReader() {
  const root = mkdtempSync(join(tmpdir(), 'screen-reader-'));
  const home = join(root, 'home');
  const runtime = join(root, 'run');
  const config = join(home, '.config');
  mkdirSync(config, { recursive: true });
  mkdirSync(runtime);
  chmodSync(runtime, 0o700);
  const log = join(root, 'said.log');
  writeFileSync(log, '');
  speechConfig(config, log);
  const children = [];
  const screen = await startXvfb(1280, 1024);
  const env = {
    PATH: process.env.PATH, HOME: home, XDG_RUNTIME_DIR: runtime, XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: join(home, '.local', 'share'), XDG_CACHE_HOME: join(home, '.cache'),
    DISPLAY: screen.display, LANG: 'C.UTF-8', GSETTINGS_BACKEND: 'memory',
    // Firefox makes its pages accessible where GNOME's accessibility is said to be on.
    GNOME_ACCESSIBILITY: '1',
  };
  const close = async () => {
    for (const child of children.reverse()) await stop(child);
    await screen.stop();
    if (!process.env.SCREEN_READER_KEEP) rmSync(root, { recursive: true, force: true });
  };
  try {
    // The session bus, its address on its first line.
    const bus = started('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'],
      { env, stdio: ['ignore', 'pipe', 'ignore'] });
    children.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await new Promise((resolve, reject) => {
      let text = '';
      bus.stdout.on('data', (data) => {
        text += data;
        if (text.includes('\n')) resolve(text.split('\n')[0].trim());
      });
      bus.once('exit', () => reject(new Error('the session bus did not start')));
    });
    children.push(started(kBusLauncher, ['--launch-immediately'], { env }));
    await pause(300);
    const orcaArgs = ['orca', '--debug-file', join(root, 'orca-debug.out')];
    const namespace = process.getuid?.() === 0
      ? ['--pid', '--fork', '--mount-proc']
      : ['--user', '--map-root-user', '--pid', '--fork', '--mount-proc'];
    const orca = started('unshare', [...namespace, ...orcaArgs], { env });
    children.push(orca);
    // Orca is up once it has said its welcome.
    const deadline = Date.now() + 20000;
    while (!readFileSync(log, 'utf8').trim()) {
      if (orca.exitCode !== null) throw new Error(`Orca ended with ${orca.exitCode}`);
      if (Date.now() > deadline) throw new Error('Orca said nothing in 20 s');
      await pause(100);
    }
  } catch (error) {
    await close();
    throw error;
  }
  const said = () => readFileSync(log, 'utf8').split('\n').filter((line) => line !== '');
  // Keys at the X server, each an X keysym name (Return, BackSpace, 5, x); 'Shift_L+Tab' holds
  // the first down while it presses the second.
  const keys = (names) => new Promise((resolve, reject) => {
    execFile(kPython, ['-c', `
import sys, gi
gi.require_version('Atspi', '2.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Atspi, Gdk
Gdk.init([])
keymap = Gdk.Keymap.get_for_display(Gdk.Display.get_default())
def code(name):
    return keymap.get_entries_for_keyval(Gdk.keyval_from_name(name))[1][0].keycode
for name in sys.argv[1:]:
    held, _, key = name.rpartition('+')
    if held:
        Atspi.generate_keyboard_event(code(held), None, Atspi.KeySynthType.PRESS)
    Atspi.generate_keyboard_event(Gdk.keyval_from_name(key), None, Atspi.KeySynthType.SYM)
    if held:
        Atspi.generate_keyboard_event(code(held), None, Atspi.KeySynthType.RELEASE)
`, ...names], { env }, (error) => (error ? reject(error) : resolve()));
  });
  return {
    env,
    said,
    // Waits until the messages from the `from`th on hold one that `holds`; all of them since.
    async until(holds, from = 0, limitMs = 15000) {
      const deadline = Date.now() + limitMs;
      for (;;) {
        const since = said().slice(from);
        if (since.some(holds)) return since;
        if (Date.now() > deadline) throw new Error(`Orca did not say it; it said:\n${since.join('\n')}`);
        await pause(50);
      }
    },
    keys,
    // A click of the first button at (x, y) on the screen.
    click: (x, y) => new Promise((resolve, reject) => {
      execFile(kPython, ['-c', `
import sys, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
Atspi.generate_mouse_event(int(sys.argv[1]), int(sys.argv[2]), 'b1c')
`, String(x), String(y)], { env }, (error) => (error ? reject(error) : resolve()));
    }),
    // Text typed key by key (letters, digits and what an address holds).
    type: (text) => keys([...text].map((c) => kKeysyms[c] ?? c)),
    close,
  };
}
