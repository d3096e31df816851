// Where the programs the web tests start are: on PATH, or named by a setting.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

export function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// The first of `names` found in a folder of PATH, folder by folder; null where there is none.
export function onPath(...names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    if (dir === '') continue;
    for (const name of names) {
      if (executable(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

// Firefox: FIREFOX, else Debian's firefox-esr or a firefox on PATH.
export function firefoxPath() {
  return process.env.FIREFOX || onPath('firefox-esr', 'firefox');
}
