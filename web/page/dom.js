// The page's elements, by their ids.
'use strict';

const $ = (id) => document.getElementById(id);
