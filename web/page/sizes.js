// Sizes as the page states them: in the largest unit of 1,024 that the
// size reaches, to a tenth, with the exact count beside it; a limit in the
// largest unit it is a whole number of, never rounded to one it is not.
'use strict';

const SIZE_UNITS = ['bytes', 'KiB', 'MiB', 'GiB'];

function inUnits(bytes, exact) {
  let [value, unit] = [bytes, 0];
  while (unit < SIZE_UNITS.length - 1 && (exact ? value > 0 && value % 1024 === 0 : value >= 1024))
    [value, unit] = [value / 1024, unit + 1];
  const count = bytes.toLocaleString('en') + (bytes === 1 ? ' byte' : ' bytes');
  if (unit === 0) return count;
  return `${exact ? value.toLocaleString('en') : value.toFixed(1)} ${SIZE_UNITS[unit]} (${count})`;
}
const sizeText = (bytes) => inUnits(bytes, false);
const exactSize = (bytes) => inUnits(bytes, true);
