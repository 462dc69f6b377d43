// ESLint's recommended rules over the page's scripts, its build and tests,
// and the benchmark's driver, each with the globals of where it runs. The
// formatting is Prettier's (.prettierrc.json); see HACKING.md.
import js from '@eslint/js';
import { readdirSync, readFileSync } from 'node:fs';
import globals from 'globals';

// The page's script and the worker's are each their folder's files joined
// (web/make_page.mjs): each file sees the names the others declare at their
// top level.
const namesDeclaredIn = (folder) =>
  Object.fromEntries(
    readdirSync(folder)
      .filter((name) => name.endsWith('.js'))
      .flatMap((name) =>
        [
          ...readFileSync(`${folder}/${name}`, 'utf8').matchAll(/^(?:async )?(?:function|const|let|class) (\w+|\$)/gm),
        ].map(([, declared]) => [declared, 'writable']),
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
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...namesDeclaredIn('web/page') } },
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
        ...namesDeclaredIn('web/worker'),
        createQuelp_words: 'readonly',
        createQuelp_simd: 'readonly',
      },
    },
    rules: shared,
  },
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
        // Its own `$hostText`, which emscripten defines as hostText.
        hostText: 'readonly',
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
