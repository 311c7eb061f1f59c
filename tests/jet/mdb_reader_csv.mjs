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

// C's printf("%.<precision>g").
function formatG(value, precision) {
    if (value === 0) return Object.is(value, -0) ? "-0" : "0";
    if (!Number.isFinite(value)) return Number.isNaN(value) ? "nan" : value > 0 ? "inf" : "-inf";
    const [mantissa, exponentText] = value.toExponential(precision - 1).split("e");
    const exponent = Number(exponentText);
    const strip = (s) => (s.includes(".") ? s.replace(/0+$/, "").replace(/\.$/, "") : s);
    if (exponent < -4 || exponent >= precision) {
        const digits = String(Math.abs(exponent)).padStart(2, "0");
        return `${strip(mantissa)}e${exponent < 0 ? "-" : "+"}${digits}`;
    }
    return strip(value.toFixed(Math.max(0, precision - 1 - exponent)));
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
