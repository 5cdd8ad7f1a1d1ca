// The four steps of setting up a new bucket: an account, a bucket, an API token, a passphrase.

import { CONSOLE_API_TOKENS, CONSOLE_R2, PROVIDER_HOME } from "./providerLinks";
import type { WizardForm } from "./syncForms";
import { ExternalLinkButton, PassphraseFields, SECRET_PLACEHOLDER, WizardField, WizardStep } from "./WizardParts";

export interface NewBucketStepProps {
  step: number;
  form: WizardForm;
  onEdit(patch: Partial<WizardForm>): void;
  onEnter(): void;
}

export function NewBucketStep({ step, form, onEdit, onEnter }: NewBucketStepProps) {
  switch (step) {
    case 1:
      return (
        <WizardStep
          title="Before you start"
          line="Cloud sync uses Cloudflare R2 — free up to 10 GB, no egress fees."
          items={[
            <>
              Go to <ExternalLinkButton url={PROVIDER_HOME.url} label={PROVIDER_HOME.label} /> and create a free account if you don't have
              one
            </>,
            <>
              In your dashboard, click <b>R2 Object Storage</b> in the sidebar — <ExternalLinkButton url={CONSOLE_R2} label="Open R2" />
            </>,
            <>If prompted, enable R2 — free tier: 10 GB storage, 1M Class A ops, 10M Class B ops, no egress fees</>,
          ]}
        />
      );
    case 2:
      return (
        <WizardStep
          title="Create a bucket"
          line="Your vault data will be stored here, fully encrypted."
          items={[
            <>
              In R2, click <b>Create bucket</b> and give it any name — <ExternalLinkButton url={CONSOLE_R2} label="Open R2" />
            </>,
            <>
              Leave location as default → click <b>Create</b>
            </>,
            <>
              Paste the bucket name below. Then click <b>R2 Overview</b> in the sidebar to find your Account ID.
            </>,
          ]}
        >
          <WizardField label="Bucket name" value={form.bucket} placeholder="my-velmora-vault" onChange={(bucket) => onEdit({ bucket })} onEnter={onEnter} />
          <WizardField
            label="Account ID"
            hint="Found on the R2 Overview page in your Cloudflare sidebar"
            value={form.accountId}
            placeholder="a1b2c3d4e5f6a7b8c9d0…"
            onChange={(accountId) => onEdit({ accountId })}
            onEnter={onEnter}
          />
        </WizardStep>
      );
    case 3:
      return (
        <WizardStep
          title="Create an API token"
          line="Scoped to your bucket only — not account-wide."
          items={[
            <>
              In R2, click <b>Manage R2 API tokens</b> → <b>Create API token</b> —{" "}
              <ExternalLinkButton url={CONSOLE_API_TOKENS} label="Open" />
            </>,
            <>
              Select token type <b>User</b>, set permissions to <b>Object Read &amp; Write</b>, scope to your bucket only
            </>,
            <>
              Click <b>Create API token</b> — copy the <b>Access Key ID</b> and <b>Secret Access Key</b> below (shown once!)
            </>,
          ]}
        >
          <WizardField label="Access Key ID" value={form.accessKeyId} placeholder="f3a9c1e07b…" onChange={(accessKeyId) => onEdit({ accessKeyId })} onEnter={onEnter} />
          <WizardField
            label="Secret Access Key"
            type="password"
            value={form.secretKey}
            placeholder={SECRET_PLACEHOLDER}
            onChange={(secretKey) => onEdit({ secretKey })}
            onEnter={onEnter}
          />
        </WizardStep>
      );
    default:
      return (
        <WizardStep
          title="Set your vault passphrase"
          line="Used to encrypt your vault data before it leaves your device."
          items={[
            <>
              This passphrase encrypts your vault data <b>before it leaves your device</b>
            </>,
            <>
              Choose something strong you'll remember — <b>it cannot be recovered</b> if lost
            </>,
            <>You'll enter it once per session unless you save it to the OS keychain</>,
          ]}
        >
          <PassphraseFields passphrase={form.passphrase} confirmPassphrase={form.confirmPassphrase} onEdit={onEdit} onEnter={onEnter} />
        </WizardStep>
      );
  }
}
