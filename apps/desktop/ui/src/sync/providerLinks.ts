// Where the setup wizard's links lead: the storage provider's home page and its web console.

export const PROVIDER_HOME = { url: "https://www.cloudflare.com/", label: "cloudflare.com" };
const CONSOLE = "https://dash.cloudflare.com";
export const CONSOLE_R2 = `${CONSOLE}/?to=/:account/r2`;
export const CONSOLE_API_TOKENS = `${CONSOLE}/?to=/:account/r2/api-tokens`;
