// The check of the npm packages' Node.js ranges (scripts/check-engines.mjs): npm's range
// forms read as npm reads them, and a lock file that pins a package the supported Node cannot
// run, or a direct dependency that names no range, found.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { lockProblems, lowest, satisfies } from '../../scripts/check-engines.mjs';

test('ranges as npm writes them', () => {
  const cases = [
    // [range, version, admitted]
    ['>=18', '18.0.0', true],
    ['>=18', '17.9.9', false],
    ['>= 14', '18.20.4', true],
    ['>=20', '18.20.4', false],
    ['>=18.16', '18.15.9', false],
    ['>=18.16', '18.16.0', true],
    ['>18', '18.20.4', false],
    ['>18.0.0', '18.0.1', true],
    ['>18.20.4', '18.20.4', false],
    ['<=18', '18.20.4', true],
    ['<=18', '19.0.0', false],
    ['<18.19.0', '18.19.0', false],
    ['^18.19.0', '18.20.4', true],
    ['^18.19.0', '20.0.0', false],
    ['^0.10.0', '0.11.0', false],
    ['~18.19.0', '18.20.4', false],
    ['~18.19.0', '18.19.9', true],
    ['18', '18.20.4', true],
    ['18.x', '19.0.0', false],
    ['*', '12.22.9', true],
    ['^14.17.0 || ^16.10.0 || >=18.0.0', '18.19.1', true],
    ['^14.17.0 || ^16.10.0 || >=18.0.0', '16.9.0', false],
    ['^16.14.0 || >=18.0.0 <20', '20.20.2', false],
    ['12.22.0 - 18.19', '18.19.9', true],
    ['12.22.0 - 18.19', '18.20.0', false],
  ];
  for (const [range, version, admitted] of cases) {
    assert.equal(satisfies(version.split('.').map(Number), range), admitted, `${version} in "${range}"`);
  }
  assert.deepEqual(lowest('>=18.19'), [18, 19, 0]);
  assert.deepEqual(lowest('^20.5 || ^18.19.1'), [18, 19, 1]);
  assert.throws(() => satisfies([18, 0, 0], 'latest'), /unreadable range "latest"/);
});

// A lock file of the given packages, the root's direct dependencies named by `direct`.
function lockOf(packages, direct) {
  const entries = { '': { devDependencies: Object.fromEntries(direct.map((name) => [name, '1.0.0'])) } };
  for (const [path, entry] of Object.entries(packages)) entries[path] = { version: '1.0.0', ...entry };
  return { lockfileVersion: 3, packages: entries };
}

test('a lock file checked for the lowest supported Node and the running one', () => {
  const floor = [18, 19, 0];
  const good = lockOf({
    'node_modules/driver': { engines: { node: '>=18' } },
    'node_modules/driver/node_modules/helper': { engines: ['node >= 0.10'] },
    'node_modules/plain': {},
    'node_modules/tool-linux-x64': { os: ['linux'], cpu: ['x64'] },
  }, ['driver', 'tool-linux-x64']);
  assert.deepEqual(lockProblems(good, [floor, [20, 20, 2]]), []);

  const cases = [
    // [what is wrong, packages, direct, versions, the problem named]
    ['a nested package needs a newer Node than the lowest', {
      'node_modules/driver': { engines: { node: '>=18' } },
      'node_modules/driver/node_modules/core': { engines: { node: '>=20' } },
    }, ['driver'], [floor, [20, 20, 2]], 'core 1.0.0 needs Node.js >=20, not 18.19.0'],
    ['the running Node is past what a package admits', {
      'node_modules/driver': { engines: { node: '^18.0.0' } },
    }, ['driver'], [floor, [20, 20, 2]], 'driver 1.0.0 needs Node.js ^18.0.0, not 20.20.2'],
    ['a direct dependency names no range', {
      'node_modules/driver': {},
    }, ['driver'], [floor], 'driver 1.0.0: names no Node.js range (engines.node)'],
    ['a direct tool with a JavaScript command names no range', {
      'node_modules/tool': { os: ['linux'], cpu: ['x64'], bin: { tool: 'cli.js' } },
    }, ['tool'], [floor], 'tool 1.0.0: names no Node.js range (engines.node)'],
    ['a direct dependency the lock file lacks', {}, ['driver'], [floor],
      'driver: in package.json but not in the lock file'],
    ['a range the check cannot read', {
      'node_modules/driver': { engines: { node: 'lts' } },
    }, ['driver'], [floor], 'driver 1.0.0: unreadable range "lts"'],
  ];
  for (const [what, packages, direct, versions, problem] of cases) {
    assert.deepEqual(lockProblems(lockOf(packages, direct), versions), [problem], what);
  }
});
