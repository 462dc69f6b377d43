// Last of the page's scripts: the worker starts, and the page is ready
// for a file.
'use strict';

startQuelp();
document.body.dataset.state = 'empty';
