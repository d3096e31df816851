// Whether the npm packages that package-lock.json pins run on the Node.js the project
// supports: the lowest version that package.json's own `engines.node` admits, and the Node
// that runs this script. Every package that names a Node range must admit both, and every
// direct dependency must name one (a native tool made for one system, with no JavaScript
// of its own, aside).
//   node scripts/check-engines.mjs            the lock file, for both versions
//   node scripts/check-engines.mjs --running  only whether this Node is new enough
// Exit 0: good; 1: the lock file pins a package that does not run on them (each named);
// 3: this Node is older than package.json's range (one line names what to install).
// Plain ES2019, no `node:` imports: an older Node must reach the line that says it is old.
import { readFileSync } from 'fs';
import { fileURLToPath } from 'url';

// A version as [major, minor, patch]; null for anything that is not one.
function parseVersion(text) {
  const match = /^v?(\d+)\.(\d+)\.(\d+)$/.exec(text.trim());
  return match ? [Number(match[1]), Number(match[2]), Number(match[3])] : null;
}

function compare(a, b) {
  for (let i = 0; i < 3; i += 1) {
    if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// A partial version ("18", "18.19", "18.x", "*") as its given numbers, wildcards dropped.
function parsePartial(text, range) {
  const parts = text === '' ? [] : text.split('.');
  const numbers = [];
  for (const part of parts) {
    if (/^[xX*]$/.test(part)) break;
    if (!/^\d+$/.test(part) || parts.length > 3) throw new Error(`unreadable range "${range}"`);
    numbers.push(Number(part));
  }
  return numbers;
}

function padded(numbers) {
  return [numbers[0] || 0, numbers[1] || 0, numbers[2] || 0];
}

// The version just past every one that starts with the given numbers: 18 -> 19.0.0,
// 18.19 -> 18.20.0.
function pastPrefix(numbers) {
  const next = padded(numbers);
  next[numbers.length - 1] += 1;
  for (let i = numbers.length; i < 3; i += 1) next[i] = 0;
  return next;
}

// One comparator (">=18", "^14.17.0", "~1.2", "18.x") as bounds: [{ op, version }], op one
// of >=, <.
function bounds(op, text, range) {
  const numbers = parsePartial(text, range);
  if (numbers.length === 0) return op === '<' || op === '>' ? [{ op: '<', version: [0, 0, 0] }] : [];
  const low = padded(numbers);
  const full = numbers.length === 3;
  switch (op) {
    case '>=': return [{ op: '>=', version: low }];
    case '>': return [full ? { op: '>', version: low } : { op: '>=', version: pastPrefix(numbers) }];
    case '<': return [{ op: '<', version: low }];
    case '<=': return [full ? { op: '<=', version: low } : { op: '<', version: pastPrefix(numbers) }];
    case '~': return [{ op: '>=', version: low },
      { op: '<', version: pastPrefix(numbers.slice(0, Math.min(numbers.length, 2))) }];
    case '^': {
      let keep = numbers.findIndex((n) => n !== 0) + 1;
      if (keep === 0) keep = numbers.length;
      return [{ op: '>=', version: low }, { op: '<', version: pastPrefix(numbers.slice(0, keep)) }];
    }
    case '=':
    case '': return full ? [{ op: '>=', version: low }, { op: '<=', version: low }]
      : [{ op: '>=', version: low }, { op: '<', version: pastPrefix(numbers) }];
    default: throw new Error(`unreadable range "${range}"`);
  }
}

function holds(bound, version) {
  const order = compare(version, bound.version);
  switch (bound.op) {
    case '>=': return order >= 0;
    case '>': return order > 0;
    case '<': return order < 0;
    default: return order <= 0;
  }
}

// A range as npm writes them ("^14.17.0 || ^16.10.0 || >=18", ">= 14", "12 - 16") as its
// sets of bounds: the range holds a version when every bound of one set does.
export function parseRange(range) {
  return range.split('||').map((alternative) => {
    const set = alternative.trim();
    const hyphen = /^(\S+)\s+-\s+(\S+)$/.exec(set);
    if (hyphen) return bounds('>=', hyphen[1], range).concat(bounds('<=', hyphen[2], range));
    const result = [];
    const pattern = /(>=|<=|>|<|=|\^|~>?|)\s*v?([0-9xX*][0-9xX*.]*)/g;
    let rest = set;
    let match;
    while ((match = pattern.exec(set)) !== null) {
      result.push(...bounds(match[1].replace('~>', '~'), match[2], range));
      rest = rest.replace(match[0], '');
    }
    if (rest.trim() !== '' && rest.trim() !== '*') throw new Error(`unreadable range "${range}"`);
    return result;
  });
}

export function satisfies(version, range) {
  return parseRange(range).some((set) => set.every((bound) => holds(bound, version)));
}

// The lowest version a range admits (one of its sets' lower bounds).
export function lowest(range) {
  const lows = parseRange(range).map((set) => set.filter((bound) => bound.op === '>=')
    .map((bound) => bound.version).sort(compare).pop() || [0, 0, 0]);
  return lows.sort(compare)[0];
}

// A lock entry's Node range: `engines.node`, or the "node ..." word of an old array form.
function nodeRange(entry) {
  const engines = entry.engines;
  if (!engines) return null;
  if (Array.isArray(engines)) {
    const word = engines.find((item) => /^node\b/.test(item));
    return word ? word.replace(/^node\s*/, '') : null;
  }
  return typeof engines.node === 'string' ? engines.node : null;
}

const show = (version) => version.join('.');

// What is wrong with a lock file for these versions: a list of lines, empty when good.
export function lockProblems(lock, versions) {
  const problems = [];
  const root = lock.packages[''];
  const direct = Object.keys(Object.assign({}, root.dependencies, root.devDependencies,
    root.optionalDependencies));
  for (const name of direct) {
    const entry = lock.packages[`node_modules/${name}`];
    if (!entry) {
      problems.push(`${name}: in package.json but not in the lock file`);
    } else if (nodeRange(entry) === null && !(entry.os && entry.cpu && !entry.bin)) {
      problems.push(`${name} ${entry.version}: names no Node.js range (engines.node)`);
    }
  }
  for (const path of Object.keys(lock.packages)) {
    if (path === '') continue;
    const entry = lock.packages[path];
    const range = nodeRange(entry);
    if (range === null) continue;
    const name = path.replace(/^.*node_modules\//, '');
    let parsed;
    try {
      parsed = parseRange(range);
    } catch (error) {
      problems.push(`${name} ${entry.version}: ${error.message}`);
      continue;
    }
    for (const version of versions) {
      if (!parsed.some((set) => set.every((bound) => holds(bound, version)))) {
        problems.push(`${name} ${entry.version} needs Node.js ${range}, not ${show(version)}`);
      }
    }
  }
  return problems;
}

function main() {
  const top = fileURLToPath(new URL('..', import.meta.url));
  const wanted = JSON.parse(readFileSync(`${top}package.json`, 'utf8')).engines.node;
  const floor = lowest(wanted);
  const running = parseVersion(process.versions.node);
  if (!satisfies(running, wanted)) {
    console.log(`Node.js ${show(running)} is older than the ${show(floor)} the web page's` +
      ` tools need (package.json): install Node.js ${show(floor)} or later`);
    return 3;
  }
  if (process.argv.includes('--running')) return 0;
  const lock = JSON.parse(readFileSync(`${top}package-lock.json`, 'utf8'));
  const problems = lockProblems(lock, [floor, running]);
  for (const line of problems) console.error(`package-lock.json: ${line}`);
  return problems.length === 0 ? 0 : 1;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  process.exitCode = main();
}
