// ESLint's recommended rules over the page's scripts, its build and tests,
// and the benchmark's driver, each with the globals of where it runs. The
// formatting is Prettier's (.prettierrc.json); see HACKING.md.
import js from '@eslint/js';
import { readdirSync, readFileSync } from 'node:fs';
import globals from 'globals';

// The page's script is its files joined (web/make_page.mjs): each sees the
// names the others declare at their top level.
const pageFiles = readdirSync('web/page').filter((name) => name.endsWith('.js'));
const pageNames = Object.fromEntries(
  pageFiles.flatMap((name) =>
    [...readFileSync(`web/page/${name}`, 'utf8').matchAll(/^(?:async )?(?:function|const|let) (\w+|\$)/gm)].map(
      ([, declared]) => [declared, 'writable'],
    ),
  ),
);
// Rules for scripts of several files joined in one: a file defines names
// that others use.
const shared = {
  'no-unused-vars': ['error', { caughtErrors: 'none', vars: 'local' }],
  'no-redeclare': ['error', { builtinGlobals: false }],
};

export default [
  { ignores: ['build/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      eqeqeq: 'error',
      'prefer-const': 'error',
      'no-var': 'error',
    },
  },
  // The page's own script, in the browser.
  {
    files: ['web/page/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...pageNames } },
    rules: shared,
  },
  // The worker's script, after the modules' loaders (createQuelp_words,
  // createQuelp_simd), which make_page.mjs puts before it.
  {
    files: ['web/worker/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.worker,
        ...Object.fromEntries(
          [
            ...['createQuelp_words', 'createQuelp_simd'],
            ...[
              'steps',
              'quelpLoaded',
              'READ_AT',
              'WRITE',
              'formatFacts',
              'nextRequest',
              'inRun',
              'shownName',
              'newHost',
            ],
            ...['askPage', 'pageAnswered', 'Input', 'DOWNLOAD_MOST', 'Download', 'SavedFile'],
          ].map((name) => [name, 'readonly']),
        ),
      },
    },
    rules: shared,
  },
  // The page's half of the worker, which the page's script (after it) uses.
  // The browser platform's imports, written into the module by emscripten.
  {
    files: ['web/library.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        mergeInto: 'readonly',
        LibraryManager: 'readonly',
        Module: 'readonly',
        HEAPU8: 'readonly',
        TextDecoder: 'readonly',
      },
    },
  },
  // The page's build, its tests and the benchmark's driver, in node.
  { files: ['**/*.mjs'], languageOptions: { sourceType: 'module', globals: globals.node } },
  // The tests and the driver hand functions to the page (page.evaluate),
  // which run there; none of the page's own names is known to them, since
  // the tests drive the page through its controls alone.
  {
    files: ['web/test/*.mjs', 'bench/*.mjs'],
    languageOptions: { globals: { ...globals.browser } },
  },
];
