// The benchmark's rows of values, the same every time: 50 000 rows × 20 columns (10 of
// numbers, half with two decimals; 10 of texts from a pool of 2 000). Plain JavaScript, so
// that Node and the browser page of the benchmark share it.
export const ROWS = 50_000;
export const COLS = 20;

export function benchRows() {
  const rows = new Array(ROWS);
  let seed = 12345;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  for (let r = 0; r < ROWS; r++) {
    const row = new Array(COLS);
    for (let c = 0; c < 10; c++) {
      row[c] = c % 2 ? Math.round(random() * 1e6) / 100 : Math.floor(random() * 100000);
    }
    for (let c = 10; c < COLS; c++) row[c] = `text ${Math.floor(random() * 2000)}`;
    rows[r] = row;
  }
  return rows;
}
