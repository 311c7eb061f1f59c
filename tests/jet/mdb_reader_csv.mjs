// Prints a table of an Access file in the canonical CSV form, read with the
// npm package mdb-reader (an independent reader used as a test oracle):
//   node mdb_reader_csv.mjs FILE TABLE     the table's rows
//   node mdb_reader_csv.mjs FILE           the user tables, one a line
// MDB_READER_MODULES names the node_modules folder that holds mdb-reader
// (default: build-tools/node/node_modules of the source tree).
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const modules = process.env.MDB_READER_MODULES || join(here, "..", "..", "build-tools", "node", "node_modules");
const { default: MDBReader } = await import(
    pathToFileURL(join(modules, "mdb-reader", "lib", "node", "index.js")).href);

// The exact decimal digits of a finite double and the power of ten of the
// first one: value = 0.d1d2d3... × 10^(exponent + 1).
function exactDigits(value) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, Math.abs(value));
    const bits = view.getBigUint64(0);
    const biased = Number((bits >> 52n) & 0x7ffn);
    let mantissa = bits & ((1n << 52n) - 1n);
    let twos = biased - 1075;
    if (biased === 0) twos = -1074;
    else mantissa |= 1n << 52n;
    let digits;
    let pointShift;  // value = digits × 10^-pointShift
    if (twos >= 0) {
        digits = (mantissa << BigInt(twos)).toString();
        pointShift = 0;
    } else {
        digits = (mantissa * 5n ** BigInt(-twos)).toString();
        pointShift = -twos;
    }
    const stripped = digits.replace(/^0+/, "");
    return { digits: stripped, exponent: stripped.length - 1 - pointShift };
}

// C's printf("%.<precision>g"): rounds the exact binary value, ties to even.
function formatG(value, precision) {
    if (value === 0) return Object.is(value, -0) ? "-0" : "0";
    if (!Number.isFinite(value)) return Number.isNaN(value) ? "nan" : value > 0 ? "inf" : "-inf";
    let { digits, exponent } = exactDigits(value);
    if (digits.length > precision) {
        const kept = digits.slice(0, precision);
        const rest = digits.slice(precision);
        const half = rest[0] > "5" || (rest[0] === "5" && (/[1-9]/.test(rest.slice(1)) ||
            Number(kept[kept.length - 1]) % 2 === 1));
        let rounded = BigInt(kept) + (half ? 1n : 0n);
        digits = rounded.toString();
        if (digits.length > precision) {
            exponent += 1;
            digits = digits.slice(0, precision);
        }
    }
    digits = digits.replace(/0+$/, "") || "0";
    const sign = value < 0 ? "-" : "";
    if (exponent < -4 || exponent >= precision) {
        const mantissa = digits.length > 1 ? `${digits[0]}.${digits.slice(1)}` : digits;
        const e = String(Math.abs(exponent)).padStart(2, "0");
        return `${sign}${mantissa}e${exponent < 0 ? "-" : "+"}${e}`;
    }
    if (exponent < 0) return `${sign}0.${"0".repeat(-exponent - 1)}${digits}`;
    const whole = digits.slice(0, exponent + 1).padEnd(exponent + 1, "0");
    const fraction = digits.slice(exponent + 1);
    return `${sign}${whole}${fraction ? "." + fraction : ""}`;
}

function quoteText(text) {
    let out = "";
    for (const ch of text) {
        if (ch === '"') out += '""';
        else if (ch === "\\") out += "\\\\";
        else if (ch === "\r") out += "\\r";
        else if (ch === "\n") out += "\\n";
        else if (ch === "\t") out += "\\t";
        else out += ch;
    }
    return `"${out}"`;
}

function currencyText(text) {
    const negative = text.startsWith("-");
    const [whole, fraction = ""] = (negative ? text.slice(1) : text).split(".");
    const value = `${whole}.${fraction.padEnd(4, "0").slice(0, 4)}`;
    return negative && value !== "0.0000" ? `-${value}` : value;
}

function dateText(date) {
    const rounded = new Date(Math.round(date.getTime() / 1000) * 1000);
    const two = (n) => String(n).padStart(2, "0");
    return `"${rounded.getUTCFullYear()}-${two(rounded.getUTCMonth() + 1)}-${two(rounded.getUTCDate())} ` +
        `${two(rounded.getUTCHours())}:${two(rounded.getUTCMinutes())}:${two(rounded.getUTCSeconds())}"`;
}

function cell(value, type) {
    if (value === null || value === undefined) return "";
    switch (type) {
        case "boolean": return value ? "1" : "0";
        case "byte": case "integer": case "long": return String(value);
        case "currency": return currencyText(String(value));
        case "float": return formatG(value, 8);
        case "double": return formatG(value, 16);
        case "datetime": return dateText(value);
        case "text": case "memo": return quoteText(value);
        case "binary": case "ole": return `"${Buffer.from(value).toString("hex").toUpperCase()}"`;
        case "numeric": return String(value);
        case "repid": return `"${String(value)}"`;
        default: throw new Error(`column type ${type} has no canonical form`);
    }
}

const [file, table] = process.argv.slice(2);
if (!file) {
    process.stderr.write("usage: node mdb_reader_csv.mjs FILE [TABLE]\n");
    process.exit(2);
}
try {
    const reader = new MDBReader(readFileSync(file));
    if (table === undefined) {
        for (const name of reader.getTableNames()) process.stdout.write(`${name}\n`);
    } else {
        const t = reader.getTable(table);
        const columns = t.getColumns();
        const lines = [columns.map((c) => c.name).join(",")];
        for (const row of t.getData()) lines.push(columns.map((c) => cell(row[c.name], c.type)).join(","));
        process.stdout.write(lines.join("\n") + "\n");
    }
} catch (e) {
    process.stderr.write(`mdb_reader_csv: ${file}: ${e.message}\n`);
    process.exit(1);
}
